// One family's module of the reader worker (see ReaderWorkerMain.cpp). The build makes one
// module per family from this file, naming the family's job function in
// LW_READER_JOB_FUNCTION; the module brings only the libraries that function needs.
#include "columns/ReaderWorkers.h"

#ifndef LW_READER_JOB_FUNCTION
#error "LW_READER_JOB_FUNCTION names the family's job function"
#endif

extern "C" __attribute__((visibility("default"))) bool LwRunReaderJob(const lw::WorkerJob& job,
                                                                        std::string& reply) {
  return lw::LW_READER_JOB_FUNCTION(job, reply);
}
