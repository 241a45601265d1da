/*
 * Reads a written ZIP package back into a map from entry name to content using libzip, joins lines
 * with CR LF, and starts an outside program through posix_spawn with its input from /dev/null and
 * its output and errors in one file. The three functions share no state and may be called in any
 * order.
 */
#include "XlsxTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

extern char** environ;

namespace lw::test {

std::map<std::string, std::string> ReadZipEntries(const std::string& path) {
  std::map<std::string, std::string> entries;
  int error = 0;
  // ZIP_CHECKCONS makes libzip check the archive's consistency when opening, so a damaged package
  // yields an empty map instead of partial entries.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) return entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    // An entry that cannot be stat'ed or opened is left out of the map rather than reported.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file) continue;
    std::string data(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    // A short read trims the buffer to the bytes actually read.
    if (got >= 0) data.resize(static_cast<std::size_t>(got));
    entries[st.name] = std::move(data);
  }
  zip_discard(archive);
  return entries;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // This dup2 runs after fd 1 has been opened on outputFile, so stderr lands in the same file;
  // reversing the two actions would point stderr at the parent's stdout.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] must be a path to the program.
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A child killed by a signal also gives -1, the same as a failed start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lw::test
