/*
 * Runs one TFindFile on a worker thread, optionally held back by a StartLatch until the start
 * signal arrives. One atomic terminated flag serves both the walk's abort poll and the latch's
 * cancel check, and Terminate wakes the latch so a waiting worker notices it. Run stores any
 * exception for Error and always ends by setting the flag and calling OnTerminate.
 */
#include "scan/SearchThread.h"

namespace lw {

void StartLatch::Signal() {
  {
    std::lock_guard lock(FMutex);
    FSignalled = true;
  }
  FCond.notify_all();
}

bool StartLatch::Signalled() const {
  std::lock_guard lock(FMutex);
  return FSignalled;
}

void StartLatch::Wake() {
  { std::lock_guard lock(FMutex); }
  FCond.notify_all();
}

bool StartLatch::Wait(const std::function<bool()>& cancel) {
  std::unique_lock lock(FMutex);
  FCond.wait(lock, [&] { return FSignalled || (cancel && cancel()); });
  return FSignalled;
}

TSearchThread::TSearchThread() : FFindFile(std::make_unique<TFindFile>()) {
  FFindFile->OnQueryAbort = [this](TFindFile&, bool& abort) { abort = FTerminated.load(); };
}

TSearchThread::~TSearchThread() {
  Terminate();
  WaitFor();
}

void TSearchThread::Start() {
  if (FThread.joinable()) return;
  FThread = std::thread([this] { Run(); });
}

void TSearchThread::Terminate() {
  FTerminated.store(true);
  if (WaitForEvent) WaitForEvent->Wake();
}

void TSearchThread::WaitFor() {
  // Joining from the worker itself (e.g. inside OnTerminate) is skipped, since a thread cannot
  // join itself.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void TSearchThread::Run() {
  try {
    bool go = true;
    if (WaitForEvent) go = WaitForEvent->Wait([this] { return FTerminated.load(); });
    if (go && !FTerminated.load()) FFindFile->Execute();
  } catch (...) {
    FError = std::current_exception();
  }
  // Set after a normal end too, so Terminated() reports the worker as done.
  FTerminated.store(true);
  if (OnTerminate) {
    try {
      OnTerminate();
    } catch (...) {
      if (!FError) FError = std::current_exception();
    }
  }
}

}  // namespace lw
