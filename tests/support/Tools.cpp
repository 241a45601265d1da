/*
 * Helpers for tests that use outside programs: a CI check, a PATH search, a shell runner,
 * missing-tool reporting and running work as an unprivileged user. HaveProgram is FindProgram on
 * one name. ReportMissingTool chooses between failure and skip through RunningInCi.
 * RunUnprivileged forks only under root and sends the child's result back through a pipe.
 */
#include "support/Tools.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lw::test {

bool RunningInCi() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string v = ci;
  return !v.empty() && v != "0" && v != "false";
}

std::string FindProgram(const std::vector<std::string>& candidates) {
  for (const auto& c : candidates) {
    if (c.find('/') != std::string::npos) {
      if (access(c.c_str(), X_OK) == 0) return c;
      continue;
    }
    const char* path = std::getenv("PATH");
    // Without PATH, a fixed default list is searched.
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    // Using <= rather than < lets a trailing colon still yield a final empty entry.
    while (from <= dirs.size()) {
      std::size_t end = dirs.find(':', from);
      if (end == std::string::npos) end = dirs.size();
      // An empty PATH entry means the current folder; for "/bin::/usr/bin" the second try is
      // "./name".
      const std::string dir = end > from ? dirs.substr(from, end - from) : ".";
      const std::string full = dir + "/" + c;
      if (access(full.c_str(), X_OK) == 0) return full;
      from = end + 1;
    }
  }
  return {};
}

bool HaveProgram(const std::string& program) { return !FindProgram({program}).empty(); }

int RunShell(const std::string& command, const std::string& folder, std::string& output) {
  output.clear();
  const std::string full = "cd '" + folder + "' && { " + command + " ; } 2>&1";
  std::FILE* pipe = ::popen(full.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MissingToolLine(const std::string& tool, const std::string& package) {
  return tool + " is not installed (Debian package " + package +
         ", installed by scripts/setup --test); the check against it did not run";
}

void ReportMissingTool(const std::string& tool, const std::string& package) {
  if (RunningInCi())
    ADD_FAILURE() << MissingToolLine(tool, package);
  else
    GTEST_SKIP() << MissingToolLine(tool, package);
}

std::optional<std::string> RunUnprivileged(const std::function<std::string()>& work) {
  // When the process is not root, permissions already apply, so work runs in this process.
  if (geteuid() != 0) return work();
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    constexpr uid_t kNobody = 65534;
    // Groups and gid are dropped before the uid, because after giving up root the process could no
    // longer change them.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(3);
    const std::string out = work();
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      // The child's exit codes 3 and 4 are distinct, but the parent returns nothing for any
      // nonzero status.
      if (n <= 0) _exit(4);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  // The parent closes its write end so that read reaches end-of-file once the child exits.
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // Output read before a failed exit is discarded.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return out;
}

}  // namespace lw::test
