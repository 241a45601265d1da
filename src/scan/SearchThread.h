#pragma once
// The worker thread of a search: owns one TFindFile and runs it, after waiting for the start
// signal of the progress display, so no event reaches the user interface before the display
// exists.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "scan/FindFile.h"

namespace lw {

/// A one-shot start signal between two threads of the process.
class StartLatch {
 public:
  /// Releases the waiter (now or when it starts waiting).
  void Signal();
  bool Signalled() const;
  /// Waits until Signal() was called or `cancel` answers true (checked on every Signal and on
  /// Wake). Returns true when signalled.
  bool Wait(const std::function<bool()>& cancel);
  /// Makes a waiter re-check its cancel condition.
  void Wake();

 private:
  mutable std::mutex FMutex;
  std::condition_variable FCond;
  bool FSignalled = false;
};

class TSearchThread {
 public:
  /// Created suspended: nothing runs before Start().
  TSearchThread();
  /// Requests termination and waits for the worker to end.
  ~TSearchThread();
  TSearchThread(const TSearchThread&) = delete;
  TSearchThread& operator=(const TSearchThread&) = delete;

  /// The engine; its OnQueryAbort answers this thread's terminated flag.
  TFindFile& FindFile() { return *FFindFile; }

  /// When set, the worker waits for this signal before the walk starts.
  std::shared_ptr<StartLatch> WaitForEvent;
  /// Called on the worker thread as its last act (after the walk, also after an error or
  /// termination). A user interface posts it to its own thread; the handler must not wait for
  /// or free this thread object.
  std::function<void()> OnTerminate;

  /// Starts the worker (once).
  void Start();
  /// Sets the terminated flag: the walk stops at its next poll, and a worker still waiting for
  /// its start signal gives up waiting.
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  /// Waits until the worker has ended (returns at once when it was never started).
  void WaitFor();
  /// The error that ended the walk, if any.
  std::exception_ptr Error() const { return FError; }

 private:
  void Run();

  std::unique_ptr<TFindFile> FFindFile;
  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  std::exception_ptr FError;
};

}  // namespace lw
