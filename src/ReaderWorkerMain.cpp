// listwright-reader: the worker process of the readers of outside file formats. The program
// starts it (see columns/ReaderWorkers.h) with the limits and the socket on its command line;
// it is no program for people to run.
#include "columns/ReaderWorkers.h"

int main(int argc, char** argv) { return lw::WorkerMain(argc, argv, lw::RunReaderJob); }
