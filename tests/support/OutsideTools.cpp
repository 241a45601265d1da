/*
 * Runs shell commands for tests and reports whether a program can be run. HaveProgram checks a
 * path containing a slash directly; a bare name goes through RunShell to the shell's command -v.
 */
#include "support/OutsideTools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace lw::test {

int RunShell(const std::string& command, const std::string& folder, std::string& output) {
  output.clear();
  // The braces group the whole command so that 2>&1 covers all of it and its errors reach the
  // pipe.
  const std::string full = "cd '" + folder + "' && { " + command + " ; } 2>&1";
  std::FILE* pipe = ::popen(full.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A command ended by a signal yields -1, like a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  std::string ignored;
  return RunShell("command -v '" + program + "' >/dev/null", "/", ignored) == 0;
}

}  // namespace lw::test
