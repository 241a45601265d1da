#pragma once
// Helpers for the workbook tests: reading a written package back and running outside
// programs (spreadsheet readers used as oracles).

#include <map>
#include <string>
#include <vector>

namespace lw::test {

/// Every entry of a ZIP archive by name; empty when the archive cannot be read.
std::map<std::string, std::string> ReadZipEntries(const std::string& path);

/// Joins lines with CR LF after each one (how every part of the package is written).
std::string CrLfLines(const std::vector<std::string>& lines);

/// Runs a program with an argument vector (no shell), stdout and stderr into outputFile.
/// Returns the exit code, or -1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile);

}  // namespace lw::test
