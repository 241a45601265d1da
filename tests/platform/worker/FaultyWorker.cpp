// A worker program for the pool's tests. Job 1 answers with the lent file's first bytes,
// unless those bytes ask it to misbehave:
//   "segv"   dies of a segmentation fault       "abort"  aborts
//   "alloc"  allocates without bound             "catch"  allocates without bound, catching
//   "spin"   computes forever                             std::bad_alloc as libraries do
//   "sleep"  waits forever                       "empty"  answers "no data"
//   "nap"    answers after a second
// Job 2 answers with the worker's process id; job 3 with whether a file came along.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/WorkerPool.h"

namespace {

volatile unsigned long long gSink = 0;
std::vector<char*> gKept;  // global, so the allocations cannot be optimised away

void AllocateForever() {
  for (;;) {
    char* block = static_cast<char*>(::operator new(16 << 20));
    std::memset(block, 1, 16 << 20);
    gKept.push_back(block);
  }
}

bool Job(const lw::WorkerJob& job, std::string& reply) {
  if (job.Kind == 2) {
    reply = std::to_string(::getpid());
    return true;
  }
  if (job.Kind == 3) {
    reply = job.Fd >= 0 ? "fd" : "none";
    return true;
  }
  char head[256];
  const ssize_t n = job.Fd >= 0 ? ::pread(job.Fd, head, sizeof head, 0) : -1;
  const std::string text = n > 0 ? std::string(head, static_cast<std::size_t>(n)) : std::string();
  const auto is = [&text](const char* word) { return text.rfind(word, 0) == 0; };
  if (is("segv")) ::raise(SIGSEGV);
  if (is("abort")) std::abort();
  if (is("alloc")) AllocateForever();
  if (is("catch")) {
    try {
      AllocateForever();
    } catch (const std::bad_alloc&) {
      reply = "survived";
      return true;
    }
  }
  if (is("spin"))
    for (unsigned long long i = 0;; ++i) gSink = gSink + i;
  if (is("sleep"))
    for (;;) ::pause();
  if (is("empty")) return false;
  if (is("nap")) ::sleep(1);
  reply = text;
  return true;
}

}  // namespace

int main(int argc, char** argv) { return lw::WorkerMain(argc, argv, Job); }
