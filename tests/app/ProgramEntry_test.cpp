/*
 * Tests RunProgram on command lines that end without a window, on list and help options and on bad
 * arguments. Start prepends the program name, sends output and error text into temporary files
 * through ProgramHooks and, when interactive, installs a RunInteractive hook that records whether
 * it was called. Captured owns the two temporary files and reads one back from its start.
 */
#include "app/ProgramEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/CliOptions.h"
#include "platform/FolderCommand.h"
#include "support/TestDir.h"

namespace lw {
namespace {

struct Captured {
  // std::tmpfile files are removed automatically when closed in the destructor.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ~Captured() {
    std::fclose(out);
    std::fclose(err);
  }
  static std::string Read(std::FILE* f) {
    // Rewound first because writing left the position at the end.
    std::rewind(f);
    std::string text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
  }
};

ExitCode Start(std::vector<std::string> args, Captured& io, bool interactive = false,
             bool* ranInteractive = nullptr) {
  args.insert(args.begin(), "listwright");
  ProgramHooks hooks;
  hooks.Out = io.out;
  hooks.Err = io.err;
  // Without interactive, RunInteractive stays empty.
  if (interactive)
    hooks.RunInteractive = [ranInteractive](const TCommandLine&) {
      if (ranInteractive) *ranInteractive = true;
      return ExitCode::Ok;
    };
  return RunProgram(TCommandLine(args), hooks);
}

TEST(ProgramEntry, HelpAndVersionAnswerOnStdout) {
  Captured io;
  EXPECT_EQ(Start({"--help"}, io), ExitCode::Ok);
  const std::string help = Captured::Read(io.out);
  // The help text must mention every option in CliOptionTable.
  for (const CliOption& o : CliOptionTable()) {
    EXPECT_NE(help.find(o.Name), std::string::npos) << o.Name;
  }
  EXPECT_NE(help.find("3  geschrieben, aber unvollständig"), std::string::npos);
  Captured io2;
  EXPECT_EQ(Start({"--version"}, io2), ExitCode::Ok);
  EXPECT_EQ(Captured::Read(io2.out), "Veltrum Listwright 9.0\n");
}

TEST(ProgramEntry, FolderCommandKeysEndTheProgramWithoutAWindow) {
  test::TestDir dir;
  // Points XDG_DATA_HOME at the temporary folder so the desktop entry is written there; the last
  // argument 1 overwrites an existing value.
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  Captured io;
  bool ranWindow = false;
  EXPECT_EQ(Start({"/FolderCmdInstall=\"Ordner drucken\"", "Dir=/x"}, io, true, &ranWindow),
            ExitCode::Ok);
  EXPECT_FALSE(ranWindow);
  EXPECT_EQ(FolderCmdGetCaption(kFolderCmdKey), "Ordner drucken");
  const std::string entry = dir.ReadFile(FolderCommandPaths(kFolderCmdKey).DesktopEntry);
  // The Dir=/x argument is written into the entry as Dir=%f, the desktop-entry field code for a
  // file.
  EXPECT_NE(entry.find(" Dir=%f\n"), std::string::npos);
  EXPECT_NE(entry.find("Exec=/"), std::string::npos);  // the program's absolute path

  // A lower-case name with a single dash is accepted as well as the slash form.
  EXPECT_EQ(Start({"-foldercmdremove"}, io, true, &ranWindow), ExitCode::Ok);
  EXPECT_FALSE(ranWindow);
  EXPECT_FALSE(std::filesystem::exists(FolderCommandPaths(kFolderCmdKey).DesktopEntry));

  // An empty caption is refused as bad arguments.
  EXPECT_EQ(Start({"FolderCmdInstall="}, io), ExitCode::BadArguments);
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

TEST(ProgramEntry, ListsAnswerOnStdout) {
  Captured io;
  // Two list options in one run both print their output.
  EXPECT_EQ(Start({"--list-columns", "--list-formats"}, io), ExitCode::Ok);
  const std::string text = Captured::Read(io.out);
  EXPECT_NE(text.find("FileSizeBytes"), std::string::npos);
  EXPECT_NE(text.find("Größe in Bytes"), std::string::npos);
  EXPECT_NE(text.find("Bilder EXIF"), std::string::npos);
  EXPECT_NE(text.find("langsam"), std::string::npos);
  EXPECT_NE(text.find("json"), std::string::npos);
  EXPECT_NE(text.find("pdf"), std::string::npos);
}

TEST(ProgramEntry, AnUnknownWordEndsEveryKindOfStart) {
  Captured io;
  bool ranWindow = false;
  // A misspelt key is refused before any window opens, with a suggestion on the error stream.
  EXPECT_EQ(Start({"Dri=/tmp"}, io, true, &ranWindow), ExitCode::BadArguments);
  EXPECT_FALSE(ranWindow);
  EXPECT_NE(Captured::Read(io.err).find("Meinten Sie \"Dir=\"?"), std::string::npos);
}

}  // namespace
}  // namespace lw
