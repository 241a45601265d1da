/*
 * Checks ProgramModuleEntry, which loads a module file named listwright-<name>.so and looks up an
 * entry symbol in it. When either step fails, it returns null with a German message. While
 * LW_MODULE_DIR is set, it is the only folder searched.
 */
#include "platform/ProgramModules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestDir.h"

namespace lw {
namespace {

/// Points LW_MODULE_DIR at `folder` for the life of the object.
class ModuleFolder {
 public:
  // The previous value is saved so that the destructor can put it back; if the variable was unset,
  // FOld stays empty.
  explicit ModuleFolder(const std::string& folder) {
    if (const char* old = std::getenv("LW_MODULE_DIR")) FOld = old;
    setenv("LW_MODULE_DIR", folder.c_str(), 1);
  }
  ~ModuleFolder() { setenv("LW_MODULE_DIR", FOld.c_str(), 1); }

 private:
  std::string FOld;
};

TEST(ProgramModules, AModuleOfTheBuildGivesItsEntry) {
  std::string error;
  EXPECT_NE(ProgramModuleEntry("printers", "LwNewPrinterSystem", &error), nullptr) << error;
  EXPECT_EQ(error, "");
  // Asked again: the same module, not loaded twice.
  EXPECT_EQ(ProgramModuleEntry("printers", "LwNewPrinterSystem"),
            ProgramModuleEntry("printers", "LwNewPrinterSystem"));
}

TEST(ProgramModules, WhatCannotBeLoadedGivesNothingAndAGermanMessage) {
  test::TestDir dir;
  // The file exists under the module name but is not a loadable object, so the loader's own reason
  // ends up inside the parentheses.
  dir.WriteFile("listwright-kaputt.so", "kein ELF-Objekt");
  const ModuleFolder folder(dir.Path());
  struct Case {
    const char* Name;
    const char* Symbol;
    std::string Expected;  // the message's start
  } cases[] = {
      {"fehlt", "LwEntry",
       "Der Programmteil \"listwright-fehlt.so\" kann nicht geladen werden (nicht gefunden)."},
      {"kaputt", "LwEntry", "Der Programmteil \"listwright-kaputt.so\" kann nicht geladen werden ("},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ProgramModuleEntry(c.Name, c.Symbol, &error), nullptr) << c.Name;
    // Only the start is compared because the loader's reason varies, but the message must still
    // end with a full stop.
    EXPECT_EQ(error.substr(0, c.Expected.size()), c.Expected) << error;
    EXPECT_EQ(error.back(), '.') << error;
  }
  // Only the named folder counts while it is set: the build's modules are not found.
  std::string error;
  EXPECT_EQ(ProgramModuleEntry("printers", "LwNewPrinterSystem", &error), nullptr);
  EXPECT_NE(error.find("nicht gefunden"), std::string::npos) << error;
}

TEST(ProgramModules, AModuleWithoutTheEntryIsNamedWithIt) {
  std::string error;
  // The module itself loads, so the message names the missing entry instead.
  EXPECT_EQ(ProgramModuleEntry("printers", "LwNoSuchEntry", &error), nullptr);
  EXPECT_EQ(error,
            "Der Programmteil \"listwright-printers.so\" kann nicht geladen werden (Einsprungpunkt "
            "LwNoSuchEntry fehlt).");
}

}  // namespace
}  // namespace lw
