// The main function of the window tests: the environment of every test program (time zone,
// locale, windowless Qt, where the sources are) plus the QApplication the widgets need.
#include <gtest/gtest.h>
#include <time.h>

#include <QApplication>
#include <cstdlib>

#include "foundation/FormatSettings.h"
#include "support/LeakCheckDefaults.h"

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The program's modules of this build (the export window's preview draws with the pages
  // module).
  setenv("LW_MODULE_DIR", LW_BINARY_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  lw::SetLocalFormat();
  return RUN_ALL_TESTS();
}
