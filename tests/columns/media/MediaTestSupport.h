#pragma once
// Shared bits of the media reader tests: fixture paths, damaged copies, and the outside
// programs (exiftool, mediainfo) used as oracles where they are installed.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/Process.h"
#include "support/TestDir.h"

namespace lw::test {

inline std::string MediaFixture(const std::string& name) {
  return SourceDir() + "/tests/fixtures/media/" + name;
}

/// A script file made executable, standing in for an outside tool.
inline std::string WriteTool(TestDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.WriteFile(name, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

/// The output lines of an installed oracle program; empty when the program is missing.
inline std::vector<std::string> OracleLines(const std::string& program,
                                            const std::vector<std::string>& args) {
  const std::string path = FindExecutable(program);
  if (path.empty()) return {};
  const ProcessResult run = RunProcess(path, args);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < run.Output.size()) {
    std::size_t end = run.Output.find('\n', start);
    if (end == std::string::npos) end = run.Output.size();
    lines.push_back(run.Output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace lw::test
