#pragma once
// The leak checker's defaults in the sanitizer build. Included once by each test program's
// main (support/TestMain.cpp, gui/GuiTestMain.cpp), so every program gets the same ones.

// Whatever measures text loads fontconfig, which keeps its configuration until the process
// ends (Qt never calls FcFini).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The checker's own list of thread-local blocks that glibc allocates on demand (made by
// intercepting __tls_get_addr) comes out with a bogus block on our Debian 12 machines, and its
// tracer then crashes at a test program's exit ("Tracer caught signal 11", after the tests
// passed; seen with the print tests). Those blocks stay reachable through the thread's own
// descriptor, which the checker scans anyway, so it does without that list.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
