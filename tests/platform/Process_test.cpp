/*
 * Checks RunProcess, which starts a program without a shell and gathers its output, exit code and
 * timeout state into a ProcessResult. It also checks StartDetached, FindExecutable and
 * ChildProcess. ProcessOptions sets output caps, a timeout, the working folder and the
 * environment. Standard input is empty, standard error is dropped unless capped, and a timeout or
 * output overflow kills the program.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/ChildProcess.h"
#include "support/TestDir.h"

namespace lw {
namespace {

using namespace std::chrono_literals;

const std::string kSh = "/bin/sh";

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RunProcess, CapturesOutputAndExitCode) {
  const ProcessResult r = RunProcess(kSh, {"-c", "echo hello; echo oops >&2; exit 3"});
  EXPECT_TRUE(r.Started);
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_EQ(r.Output, "hello\n");
  EXPECT_EQ(r.ErrorOutput, "");  // discarded unless asked for
  EXPECT_FALSE(r.Succeeded());

  ProcessOptions withErr;
  // Setting MaxErrorBytes is what turns on capture of standard error.
  withErr.MaxErrorBytes = 100;
  const ProcessResult e = RunProcess(kSh, {"-c", "echo oops >&2"}, withErr);
  EXPECT_EQ(e.ErrorOutput, "oops\n");
  EXPECT_TRUE(e.Succeeded());
}

TEST(RunProcess, ArgumentsReachTheProgramLiterallyWithoutAShell) {
  test::TestDir dir;
  const std::string marker = dir / "pwned";
  // printf applies its first argument %s| to each remaining one, so every argument comes out
  // followed by a bar and the empty one shows as two bars in a row. The marker file stays absent
  // only if no shell ran the text.
  const std::vector<std::string> args = {"%s|", "a b", "$(touch " + marker + ")", "; touch " + marker,
                                         "*", "'\"", "", "--", "-x"};
  const ProcessResult r = RunProcess("/usr/bin/printf", args);
  ASSERT_TRUE(r.Succeeded());
  EXPECT_EQ(r.Output, "a b|$(touch " + marker + ")|; touch " + marker + "|*|'\"||--|-x|");
  EXPECT_NE(::access(marker.c_str(), F_OK), 0);
}

TEST(RunProcess, StandardInputIsEmpty) {
  // cat ends at once because its standard input is empty; an inherited input could leave it
  // waiting.
  const ProcessResult r = RunProcess("/bin/cat", {});
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(r.Output, "");
}

TEST(RunProcess, MissingOrUnusableProgramDoesNotStart) {
  test::TestDir dir;
  const std::string notExecutable = dir.WriteFile("tool", "#!/bin/sh\necho hi\n");
  // An empty name, a missing path, a script without the execute bit and a folder must all fail to
  // start.
  for (const std::string& program : {std::string(), dir / "missing", notExecutable, dir.Path()}) {
    SCOPED_TRACE(program);
    const ProcessResult r = RunProcess(program, {"x"});
    EXPECT_FALSE(r.Started);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.Output, "");
  }
}

TEST(RunProcess, TimeoutKillsTheProgramAndWhatItStarted) {
  struct Case {
    const char* name;
    std::string script;
  };
  // In these cases a background child keeps the output pipe open, the output is closed early, or
  // TERM is ignored. So neither the end of output nor TERM alone ends these runs.
  const Case cases[] = {
      {"sleeps", "sleep 30"},
      {"child keeps the pipe open", "sleep 30 & sleep 30"},
      {"closes its output and goes on", "exec >/dev/null; sleep 30"},
      {"ignores TERM", "trap '' TERM; sleep 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessOptions options;
    options.Timeout = 300ms;
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = RunProcess(kSh, {"-c", c.script}, options);
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_TRUE(r.Started);
    EXPECT_TRUE(r.TimedOut);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.ExitCode, -1);
  }
}

TEST(RunProcess, OutputBeyondTheCapIsCutAndTheProgramKilled) {
  ProcessOptions options;
  options.MaxOutputBytes = 1000;
  // The timeout is long enough that only the 1000-byte cap can end the endless yes.
  options.Timeout = 20s;
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = RunProcess("/usr/bin/yes", {"garbage"}, options);
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_TRUE(r.OutputTruncated);
  EXPECT_FALSE(r.Succeeded());
  EXPECT_EQ(r.Output.size(), 1000u);
  EXPECT_EQ(r.Output.substr(0, 8), "garbage\n");
}

TEST(RunProcess, LargeOutputWithinTheCapIsComplete) {
  ProcessOptions options;
  options.MaxOutputBytes = 1 << 20;
  // 500000 bytes stay under the 1 MiB cap of 1048576, so nothing may be cut.
  const ProcessResult r = RunProcess(kSh, {"-c", "head -c 500000 /dev/zero"}, options);
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(r.Output.size(), 500000u);
}

TEST(RunProcess, WorkingDirectoryAndEnvironment) {
  test::TestDir dir;
  ProcessOptions options;
  options.WorkingDirectory = dir.Path();
  options.Environment = {"LW_PROBE=42"};
  const ProcessResult r = RunProcess(kSh, {"-c", "pwd; echo \"$LW_PROBE\""}, options);
  ASSERT_TRUE(r.Succeeded());
  char resolved[4096];
  // The expected folder goes through realpath, so a test folder reached through a symbolic link
  // still matches.
  ASSERT_NE(::realpath(dir.Path().c_str(), resolved), nullptr);
  EXPECT_EQ(r.Output, std::string(resolved) + "\n42\n");
}

TEST(StartDetached, StartsWithoutWaitingAndReportsFailure) {
  test::TestDir dir;
  const std::string marker = dir / "started";
  // With sh -c, the first argument after the script becomes $0, so the marker path reaches the
  // script as $0.
  ASSERT_TRUE(StartDetached(kSh, {"-c", "sleep 0.2; echo ok > \"$0\"", marker}));
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    std::this_thread::sleep_for(25ms);
    seen = ::access(marker.c_str(), F_OK) == 0;
  }
  EXPECT_TRUE(seen);
  EXPECT_FALSE(StartDetached(dir / "missing", {}));
  EXPECT_FALSE(StartDetached("", {}));
}

TEST(FindExecutable, SearchesOnlyAbsoluteFoldersForExecutableFiles) {
  test::TestDir dir;
  dir.MakeDir("bin");
  dir.MakeDir("other");
  const std::string tool = dir.WriteFile("bin/tool", "#!/bin/sh\n");
  ::chmod(tool.c_str(), 0755);
  dir.WriteFile("other/tool", "not executable");
  dir.MakeDir("other/dirtool");

  // The other folder comes first but holds only a non-executable tool, so the search goes on to
  // bin.
  EXPECT_EQ(FindExecutable("tool", dir / "other" + ":" + dir / "bin"), tool);
  EXPECT_EQ(FindExecutable("tool", dir / "bin/"), tool);
  EXPECT_EQ(FindExecutable("tool", dir / "other"), "");
  EXPECT_EQ(FindExecutable("dirtool", dir / "other"), "");
  EXPECT_EQ(FindExecutable("tool", ""), "");
  EXPECT_EQ(FindExecutable("", dir / "bin"), "");
  // Relative entries (an empty one means the current folder) are never searched.
  ASSERT_EQ(::chdir((dir / "bin").c_str()), 0);
  EXPECT_EQ(FindExecutable("tool", ":.:bin"), "");
  ASSERT_EQ(::chdir("/"), 0);
  // A name with a slash is taken as a path.
  EXPECT_EQ(FindExecutable(tool, ""), tool);
  EXPECT_EQ(FindExecutable(dir / "other/tool", "/usr/bin"), "");
  EXPECT_EQ(FindExecutable("sh", "/nonexistent:/bin"), "/bin/sh");
}

TEST(ChildProcess, ALongRunningProgramIsNotHeldToItsStartersCpuBudget) {
  // A reader worker runs under a CPU-time limit for its current file; the exiftool it keeps
  // running for all its files must not inherit that limit (it would be killed some seconds
  // of its own work later, costing a file's data).
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_CPU, &saved), 0);
  rlimit budget = saved;
  // The soft CPU limit is lowered only around Start. The child must report the hard limit, which
  // means its soft limit was raised again.
  budget.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_CPU, &budget), 0);
  ChildProcess child;
  const bool started = child.Start(kSh, {"-c", "ulimit -St; read -r line"});
  ::setrlimit(RLIMIT_CPU, &saved);
  ASSERT_TRUE(started);
  std::string out;
  const auto deadline = ChildProcess::Clock::now() + 5s;
  // Reading goes on until a full line arrives or Read stops returning data, bounded by the
  // five-second deadline.
  while (out.find('\n') == std::string::npos && child.Read(out, deadline) == ChildProcess::ReadStatus::Data) {
  }
  EXPECT_EQ(out, saved.rlim_max == RLIM_INFINITY ? "unlimited\n" : std::to_string(saved.rlim_max) + "\n");
  child.Stop(0ms);
}

}  // namespace
}  // namespace lw
