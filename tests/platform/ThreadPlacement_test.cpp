#include "platform/ThreadPlacement.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>

namespace lw {
namespace {

cpu_set_t AffinityOf(std::thread& thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(pthread_getaffinity_np(thread.native_handle(), sizeof set, &set), 0);
  return set;
}

/// A thread that waits until it is told to end.
struct IdleThread {
  IdleThread() : Thread([this] { while (!Stop) sched_yield(); }) {}
  ~IdleThread() {
    Stop = true;
    Thread.join();
  }
  std::atomic<bool> Stop{false};
  std::thread Thread;
};

TEST(ThreadPlacement, TheHelperMayUseEveryProcessorButTheCallersAndNeverNone) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  if (CPU_COUNT(&mine) >= 2) {
    IdleThread helper;
    const int before = sched_getcpu();
    KeepApart(helper.Thread);
    // The calling thread may move meanwhile; then it is not known which processor was left out.
    if (sched_getcpu() == before) {
      cpu_set_t expected = mine;
      CPU_CLR(before, &expected);
      cpu_set_t actual = AffinityOf(helper.Thread);
      EXPECT_TRUE(CPU_EQUAL(&actual, &expected));
    }
  }
  // Where the caller may use one processor only, its helper keeps that one.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  {
    IdleThread helper;
    KeepApart(helper.Thread);
    cpu_set_t actual = AffinityOf(helper.Thread);
    EXPECT_TRUE(CPU_EQUAL(&actual, &one));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof mine, &mine), 0);
}

}  // namespace
}  // namespace lw
