#pragma once
// Where a helper thread runs beside the thread that started it.

#include <thread>

namespace lw {

/// Keeps `helper` (just started) off the processor the calling thread runs on, where the
/// process may use another one. The scheduler may put a new thread on its creator's processor
/// even when another one is idle (our virtual machines' kernels pack threads onto few
/// processors); it then waits until its creator blocks or the next scheduler tick (up to
/// 4 ms) moves it, and a thread woken by the other may join it there again. For helpers that
/// work beside the calling thread and end with that work: the helper keeps the restriction
/// for its life. Does nothing where the process may use one processor only or the affinity
/// cannot be set.
void KeepApart(std::thread& helper);

}  // namespace lw
