#include "platform/ThreadPlacement.h"

#include <pthread.h>
#include <sched.h>

namespace lw {

void KeepApart(std::thread& helper) {
  if (!helper.joinable()) return;
  const int cpu = sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (cpu < 0 || sched_getaffinity(0, sizeof set, &set) != 0) return;
  if (cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &set) || CPU_COUNT(&set) < 2) return;
  CPU_CLR(cpu, &set);
  // A helper still waiting on this processor moves at once; one that runs elsewhere stays.
  pthread_setaffinity_np(helper.native_handle(), sizeof set, &set);
}

}  // namespace lw
