// The worker pool against a worker that misbehaves on request (tests/platform/worker): every
// failure costs only its own job, the worker is replaced, and the next job is answered.
#include "platform/WorkerPool.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/ReadOnlyFile.h"
#include "support/TestDir.h"

namespace lw {
namespace {

using namespace std::chrono_literals;

WorkerPoolOptions TestOptions() {
  WorkerPoolOptions options;
  options.Program = LW_FAULTY_WORKER;
  options.Workers = 2;
  options.MemoryLimitBytes = std::size_t{512} << 20;
  options.CpuSecondsPerJob = 1;
  options.WallClockPerJob = 3s;
  return options;
}

/// Runs job 1 on a file with `contents`.
WorkerResult Echo(WorkerPool& pool, test::TestDir& dir, const std::string& contents) {
  dir.WriteFile("f", contents);
  ReadOnlyFile file(AT_FDCWD, (dir / "f").c_str());
  EXPECT_TRUE(file.IsOpen());
  return pool.Run(1, {}, file.Fd());
}

TEST(WorkerPool, AnswersFromTheLentFileAndReusesItsWorker) {
  test::TestDir dir;
  WorkerPool pool(TestOptions());
  for (const char* text : {"first", "second", "third"}) {
    const WorkerResult r = Echo(pool, dir, text);
    EXPECT_EQ(r.Outcome, WorkerOutcome::Done);
    EXPECT_EQ(r.Data, text);
  }
  EXPECT_EQ(Echo(pool, dir, "empty").Outcome, WorkerOutcome::NoData);
  EXPECT_EQ(pool.Run(3, "", -1).Data, "none");
  EXPECT_EQ(pool.WorkersStarted(), 1);  // one job at a time needs one worker
}

TEST(WorkerPool, EachFailureCostsItsJobOnlyAndTheWorkerIsReplaced) {
  struct Case {
    const char* contents;
    WorkerOutcome outcome;
  };
  const Case cases[] = {
      {"segv", WorkerOutcome::Crashed},
      {"abort", WorkerOutcome::Crashed},
#ifndef LW_WORKER_ASAN
      // The address sanitizer ends a worker over its memory limit with its own status.
      {"alloc", WorkerOutcome::OutOfMemory},
      {"catch", WorkerOutcome::OutOfMemory},
#endif
      {"spin", WorkerOutcome::CpuTimeExceeded},
      {"sleep", WorkerOutcome::TimedOut},
  };
  test::TestDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    // Only the hanging worker waits for the wall clock; the others are stopped by their own
    // limits, however busy the machine is.
    WorkerPoolOptions options = TestOptions();
    options.WallClockPerJob = c.outcome == WorkerOutcome::TimedOut ? 1500ms : 60s;
    options.CpuSecondsPerJob = c.outcome == WorkerOutcome::CpuTimeExceeded ? 1 : 30;
    WorkerPool pool(options);
    const std::string before = pool.Run(2, {}, -1).Data;
    const int started = pool.WorkersStarted();
    const auto t0 = std::chrono::steady_clock::now();
    const WorkerResult failed = Echo(pool, dir, c.contents);
    EXPECT_EQ(failed.Outcome, c.outcome);
    EXPECT_TRUE(failed.WorkerFailed());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 60s);
#ifndef LW_WORKER_ASAN  // the sanitizer reports a crash and exits instead
    if (std::string(c.contents) == "segv") {
      EXPECT_EQ(failed.Signal, SIGSEGV);
    }
#endif
    // The next job gets a new worker and its answer.
    const WorkerResult next = Echo(pool, dir, "still here");
    EXPECT_EQ(next.Outcome, WorkerOutcome::Done);
    EXPECT_EQ(next.Data, "still here");
    EXPECT_EQ(pool.WorkersStarted(), started + 1);
    EXPECT_NE(pool.Run(2, {}, -1).Data, before);
  }
}

TEST(WorkerPool, BackgroundJobsRunOnBothWorkersAndAreTakenByKey) {
  test::TestDir dir;
  WorkerPool pool(TestOptions());
  dir.WriteFile("a", "nap alpha");
  dir.WriteFile("b", "nap beta");
  dir.WriteFile("c", "gamma");
  ReadOnlyFile a(AT_FDCWD, (dir / "a").c_str()), b(AT_FDCWD, (dir / "b").c_str()),
      c(AT_FDCWD, (dir / "c").c_str());
  EXPECT_TRUE(pool.Submit("a", 1, {}, a.Fd()));
  EXPECT_FALSE(pool.Submit("a", 1, {}, a.Fd()));  // already under way
  EXPECT_TRUE(pool.Submit("b", 1, {}, b.Fd()));
  EXPECT_FALSE(pool.HasFreeWorker());             // both workers busy for a second
  EXPECT_FALSE(pool.Submit("c", 1, {}, c.Fd()));
  EXPECT_EQ(pool.WorkersStarted(), 2);
  // A foreground job waits for the oldest background job and keeps its result.
  EXPECT_EQ(pool.Run(1, {}, c.Fd()).Data, "gamma");
  EXPECT_TRUE(pool.HasJob("a"));
  EXPECT_EQ(pool.Take("b")->Data, "nap beta");
  EXPECT_EQ(pool.Take("a")->Data, "nap alpha");
  EXPECT_FALSE(pool.Take("a").has_value());
  EXPECT_FALSE(pool.HasJob("b"));
  // A finished background job frees its worker before anybody asks for its answer.
  EXPECT_TRUE(pool.Submit("c", 1, {}, c.Fd()));
  EXPECT_TRUE(pool.Submit("a", 1, {}, a.Fd()));
  EXPECT_EQ(pool.Run(1, {}, c.Fd()).Data, "gamma");  // on the worker that ran "c"
  EXPECT_TRUE(pool.HasJob("c"));
  EXPECT_EQ(pool.Take("c")->Data, "gamma");
  EXPECT_EQ(pool.Take("a")->Data, "nap alpha");
  EXPECT_EQ(pool.WorkersStarted(), 2);
}

TEST(WorkerPool, AnAnswerCollectedAfterTheDeadlineStillCounts) {
  test::TestDir dir;
  WorkerPoolOptions options = TestOptions();
  options.WallClockPerJob = 300ms;
  WorkerPool pool(options);
  dir.WriteFile("a", "alpha");
  ReadOnlyFile a(AT_FDCWD, (dir / "a").c_str());
  ASSERT_TRUE(pool.Submit("a", 1, {}, a.Fd()));
  std::this_thread::sleep_for(600ms);  // the program is busy elsewhere meanwhile
  const std::optional<WorkerResult> r = pool.Take("a");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Outcome, WorkerOutcome::Done);
  EXPECT_EQ(r->Data, "alpha");
}

TEST(WorkerPool, AMissingProgramIsReportedAsNotStarted) {
  WorkerPoolOptions options = TestOptions();
  options.Program = "/nonexistent/worker";
  WorkerPool pool(options);
  EXPECT_EQ(pool.Run(2, {}, -1).Outcome, WorkerOutcome::NotStarted);
  EXPECT_FALSE(pool.Submit("x", 2, {}, -1));
}

TEST(WorkerPool, ProgramNotStartedByAPoolRefusesToRun) {
  char name[] = "worker";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(WorkerMain(1, argv, [](const WorkerJob&, std::string&) { return true; }), 2);
}

}  // namespace
}  // namespace lw
