// The main function of every test program: pins the environment the tests expect (time zone,
// locale, windowless Qt, where the sources are), so a test program gives the same results
// whether CTest or a developer starts it.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "support/LeakCheckDefaults.h"

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LW_SOURCE_DIR", LW_SOURCE_DIR, 0);
  // The program's modules (readers of outside formats, printers) of this build.
  setenv("LW_MODULE_DIR", LW_BINARY_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
