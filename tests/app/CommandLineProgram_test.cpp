// The program as people and scripts start it: the built binary run through a shell, with its
// own settings folder, its standard output piped on, its exit status read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/Tools.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Tests that need python3 look for it at this path and skip through LW_REQUIRE_TOOL when it is
// missing.
const std::string kPython = "/usr/bin/python3";

// Each Program has its own test folder, which is both the working folder and, below config, the
// settings home, so a run never reads the user's own settings.
struct Program {
  test::TestDir dir;
  std::string output;

  /// Runs a command line in the test folder with `listwright` on the path and settings of its
  /// own; returns the exit status, `output` holds what it printed.
  int Run(const std::string& command) {
    const std::string program = LW_PROGRAM;
    // LW_PROGRAM is the path of the built binary; its folder goes first on PATH so the commands
    // can call the program by name.
    const std::string bin = program.substr(0, program.rfind('/'));
    // offscreen lets Qt start without a display, and C.UTF-8 fixes the locale; the error messages
    // the tests look for are found in output, so it holds what the program wrote to stderr too.
    return test::RunShell("export PATH='" + bin + "':\"$PATH\" XDG_CONFIG_HOME='" + dir.Path() +
                              "/config' QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8"
                              // fontconfig keeps its configuration to the end (as in TestMain)
                              " ASAN_OPTIONS=detect_leaks=0; " +
                              command,
                          dir.Path(), output);
  }
};

// Status 2 is the command-line error. After all cases the test folder must still be empty, so no
// refused run created a file or even the config folder.
TEST(CommandLineProgram, ErrorsNameTheirWordAndEndWithStatusTwo) {
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"listwright --versio", "Unbekannte Option \"--versio\". Meinten Sie \"--version\"?"},
      {"listwright Dri=/tmp", "Unbekannter Schlüssel \"Dri=\". Meinten Sie \"Dir=\"?"},
      {"listwright ExportTemplat=X ExportFileName=x.csv", "Meinten Sie \"ExportTemplate=\"?"},
      {"listwright -d . SubDirs=abc", "\"abc\""},
      {"listwright -d . -c Nmae", "Unbekannte Spalte \"Nmae\". Meinten Sie \"Name\"?"},
      {"listwright -d . --sort Grße", "Unbekannte Spalte \"Grße\""},
      {"listwright -d . --layout baum", "Unbekannter Aufbau \"baum\""},
      {"listwright -d . -f docx -o x.docx", "Unbekanntes Format \"docx\""},
  };
  Program p;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(p.Run(c.command), 2);
    EXPECT_NE(p.output.find(c.message), std::string::npos) << p.output;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.dir.Path()),
                          std::filesystem::directory_iterator()),
            0);
}

// Python's json module parses the output. The file whose name is not UTF-8 carries its path as
// PathBase64, which the script decodes and prints as Python bytes.
TEST(CommandLineProgram, JsonOnStandardOutputPipesIntoPython) {
  LW_REQUIRE_TOOL(test::HaveProgram(kPython), "python3 (json.tool)");
  Program p;
  p.dir.WriteFile("Daten/ein \"Name\".txt", "x");
  p.dir.WriteFile("Daten/unter/b\xE9.txt", "yy");  // not UTF-8
  ASSERT_EQ(p.Run("listwright -d Daten -f json -o - | " + kPython +
                  " -c 'import json,sys,base64; d=json.load(sys.stdin); "
                  "print(len(d[\"records\"])); "
                  "print(sorted(base64.b64decode(r[\"PathBase64\"]) for r in d[\"records\"] if \"PathBase64\" in r))'"),
            0)
      << p.output;
  EXPECT_NE(p.output.find("2\n"), std::string::npos) << p.output;
  // Python prints the byte 0xE9 as \xe9 in a bytes literal.
  EXPECT_NE(p.output.find("unter/b\\xe9.txt'"), std::string::npos) << p.output;
  // Without -q a summary line also appears and names the destination as Standardausgabe.
  EXPECT_NE(p.output.find("2 Dateien in 2 Ordnern → Standardausgabe"), std::string::npos) << p.output;
  // With -q nothing but the JSON goes into the pipe, so json.tool can parse it.
  ASSERT_EQ(p.Run("listwright -q -d Daten -f json | " + kPython + " -m json.tool > /dev/null"), 0)
      << p.output;
}

// Lists a real system folder into a workbook. The output must not mention XDG_RUNTIME_DIR, and
// openpyxl must then be able to load the file.
TEST(CommandLineProgram, WorkbookOfUsrShareDocOpensInOpenpyxl) {
  LW_REQUIRE_TOOL(test::HaveProgram(kPython), "python3");
  Program p;
  ASSERT_EQ(p.Run("listwright -d /usr/share/doc -f xlsx -o doc.xlsx"), 0) << p.output;
  EXPECT_EQ(p.output.find("XDG_RUNTIME_DIR"), std::string::npos) << p.output;
  EXPECT_NE(p.output.find("→ " + (p.dir / "doc.xlsx")), std::string::npos) << p.output;
  std::string ignored;
  LW_REQUIRE_TOOL(test::RunShell(kPython + " -c 'import openpyxl'", "/", ignored) == 0,
                  "python3-openpyxl");
  ASSERT_EQ(p.Run(kPython + " -c 'import openpyxl; wb = openpyxl.load_workbook(\"doc.xlsx\"); "
                            "print(\"Zeilen\", wb.active.max_row)'"),
            0)
      << p.output;
  EXPECT_NE(p.output.find("Zeilen "), std::string::npos);
}

// Status 3 means written but incomplete. The unreadable folder is named with its reason, and the
// readable a.txt is still in the listing.
TEST(CommandLineProgram, AnUnreadableFolderIsNamedAndGivesStatusThree) {
  Program p;
  p.dir.WriteFile("Daten/a.txt", "a");
  p.dir.WriteFile("Daten/gesperrt/b.txt", "b");
  ::chmod((p.dir / "Daten/gesperrt").c_str(), 0);
  std::string run = "listwright -d Daten -f csv -o liste.csv";
  if (::geteuid() == 0) {
    // root reads every folder: run the program as an unprivileged user.
    LW_REQUIRE_TOOL(test::HaveProgram("setpriv"), "setpriv (util-linux)");
    ::chmod(p.dir.Path().c_str(), 0777);
    ::chmod((p.dir / "Daten").c_str(), 0777);
    run = "setpriv --reuid=nobody --regid=nogroup --clear-groups " + std::string(LW_PROGRAM) +
          " -d Daten -f csv -o liste.csv";
    std::string probe;
    // Checks that nobody can run a command at all and can execute the binary, whose path may pass
    // through folders nobody cannot enter; otherwise the locked folder is opened again and the
    // test skipped.
    if (test::RunShell("setpriv --reuid=nobody --regid=nogroup --clear-groups true", "/", probe) != 0 ||
        test::RunShell("setpriv --reuid=nobody --regid=nogroup --clear-groups test -x '" +
                           std::string(LW_PROGRAM) + "'", "/", probe) != 0) {
      ::chmod((p.dir / "Daten/gesperrt").c_str(), 0755);
      GTEST_SKIP() << "the program cannot be run as the user nobody here; check skipped";
    }
  }
  EXPECT_EQ(p.Run(run), 3) << p.output;
  ::chmod((p.dir / "Daten/gesperrt").c_str(), 0755);
  EXPECT_NE(p.output.find("Ordner konnte nicht gelesen werden: " + (p.dir / "Daten/gesperrt") +
                          " (Keine Berechtigung)"),
            std::string::npos)
      << p.output;
  EXPECT_NE(p.output.find("unvollständig"), std::string::npos) << p.output;
  EXPECT_NE(p.dir.ReadFile("liste.csv").find("a.txt"), std::string::npos);
}

// --depth 1 lists the root and the folders directly below it; /proc and /sys must not appear,
// while /etc must.
TEST(CommandLineProgram, ListingTheRootSkipsProc) {
  Program p;
  // Without root rights folders such as /root cannot be read: written, but incomplete.
  const int status = p.Run("listwright -q -d / --depth 1 -c Pfad -f txt -o -");
  ASSERT_TRUE(status == 0 || status == 3) << status << "\n" << p.output.substr(0, 2000);
  EXPECT_EQ(p.output.find("/proc/"), std::string::npos);
  EXPECT_EQ(p.output.find("/sys/"), std::string::npos);
  EXPECT_NE(p.output.find("/etc/"), std::string::npos);
}

// The commands are the "$ " lines of the README section "## Batch examples"; each must end with
// status 0 in a folder holding Dokumente, with a subfolder and a hidden file.
TEST(CommandLineProgram, TheReadmeExamplesRun) {
  std::ifstream readme(test::SourceDir() + "/README.md");
  ASSERT_TRUE(readme) << "README.md";
  std::vector<std::string> commands;
  std::string line;
  bool inExamples = false;
  while (std::getline(readme, line)) {
    // Each level-two heading resets the flag, which is on only inside the examples section.
    if (line.starts_with("## ")) inExamples = line == "## Batch examples";
    if (inExamples && line.starts_with("$ ")) commands.push_back(line.substr(2));
  }
  ASSERT_GE(commands.size(), 4u) << "README.md has a section \"## Batch examples\" with \"$ \" lines";
  Program p;
  p.dir.WriteFile("Dokumente/brief.odt", "x");
  p.dir.WriteFile("Dokumente/Fotos/urlaub.jpg", "y");
  p.dir.WriteFile("Dokumente/.versteckt", "z");
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const int status = p.Run(command);
    EXPECT_TRUE(status == 0) << "status " << status << "\n" << p.output;
  }
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

TEST(CommandLineProgram, PageOutputComesWithItsModuleAndTextFormatsNeverLoadQtGui) {
  Program p;
  p.dir.WriteFile("in/a.txt", "a");
  p.dir.MakeDir("keine-module");
  // The dynamic loader names every library it opens: a text run opens no Qt Gui.
  for (const char* format : {"csv", "html", "rtf"}) {
    SCOPED_TRACE(format);
    // LD_DEBUG=files makes the loader log each library it opens to stderr, sent here to
    // loader.txt. grep -c prints 0 and exits with 1 when no line matches, so status 1 and output
    // "0" together mean Qt Gui was never loaded.
    ASSERT_EQ(p.Run(std::string("LD_DEBUG=files listwright -q -d in -c Name,Size -f ") + format +
                    " -o out." + format + " 2>loader.txt; grep -c 'libQt6Gui' loader.txt"),
              1)  // grep finds nothing
        << p.output;
    EXPECT_EQ(p.output, "0\n");
  }
  // Without the pages module a page format fails with its message and writes nothing; the
  // text formats go on as before.
  const std::string withoutModules = "LW_MODULE_DIR='" + p.dir.Path() + "/keine-module' ";
  // Status 1 for the format that could not be written, apart from argument errors (2) and
  // incomplete listings (3).
  EXPECT_EQ(p.Run(withoutModules + "listwright -q -d in -c Name -f pdf -o out.pdf"), 1);
  EXPECT_NE(p.output.find("Der Programmteil \"listwright-pages.so\" kann nicht geladen werden "
                          "(nicht gefunden)."),
            std::string::npos)
      << p.output;
  EXPECT_FALSE(std::filesystem::exists(p.dir / "out.pdf"));
  EXPECT_EQ(p.Run(withoutModules + "listwright -q -d in -c Name -f csv -o out2.csv"), 0) << p.output;
  EXPECT_TRUE(std::filesystem::exists(p.dir / "out2.csv"));
}

TEST(CommandLineProgram, QtLibcryptoAndLibzipComeOnlyWithTheColumnsAndFormatsThatNeedThem) {
  Program p;
  p.dir.WriteFile("in/bericht.pdf", "%PDF-1.4\n");
  p.dir.MakeDir("keine-module");
  const struct {
    const char* options;
    bool qt, crypto, zip;
  } cases[] = {
      {"-c Name,Size -f csv -o a.csv", false, false, false},
      {"-c Name,FileType -f csv -o b.csv", true, false, false},
      {"-c Name,ChecksumMD5 -f csv -o c.csv", false, true, false},
      {"-c Name,ChecksumCRC32 -f csv -o d.csv", false, false, false},
      {"-c Name -f xlsx -o e.xlsx", true, true, true},  // libzip brings libcrypto
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // For each of the three libraries the loop prints 1 if the loader log names it and 0 if not,
    // joined into one line such as "1 0 0 ".
    ASSERT_EQ(p.Run(std::string("LD_DEBUG=files listwright -q -d in ") + c.options +
                    " 2>loader.txt; for l in libQt6Core libcrypto libzip; do grep -q \"file=$l\" "
                    "loader.txt && echo 1 || echo 0; done | tr '\\n' ' '"),
              0)
        << p.output;
    EXPECT_EQ(p.output, std::string(c.qt ? "1 " : "0 ") + (c.crypto ? "1 " : "0 ") + (c.zip ? "1 " : "0 "));
  }
  // Without the modules the columns that need them stay empty (every checksum column: one
  // read feeds them all), with a warning each; an Excel run fails with its message and writes
  // nothing.
  const std::string withoutModules = "LW_MODULE_DIR='" + p.dir.Path() + "/keine-module' ";
  ASSERT_EQ(p.Run(withoutModules + "listwright -q -d in -c Name,FileType,ChecksumMD5,ChecksumCRC32 "
                                   "-f csv -o f.csv && cat f.csv"),
            0)
      << p.output;
  EXPECT_NE(p.output.find("\"listwright-mime.so\" kann nicht geladen werden (nicht gefunden). Die "
                          "Spalten der Dateitypen bleiben leer."),
            std::string::npos)
      << p.output;
  EXPECT_NE(p.output.find("\"listwright-crypto.so\" kann nicht geladen werden (nicht gefunden). Die "
                          "Spalten der Prüfsummen bleiben leer."),
            std::string::npos)
      << p.output;
  // The row for bericht.pdf ends in three empty fields, file type and both checksums, and lines
  // end in \r\n.
  EXPECT_NE(p.output.find("\n;bericht.pdf;;;\r\n"), std::string::npos) << p.output;
  EXPECT_EQ(p.Run(withoutModules + "listwright -q -d in -c Name -f xlsx -o g.xlsx"), 1);
  EXPECT_NE(p.output.find("Die Zieldatei konnte nicht erstellt werden.\n\nDer Programmteil "
                          "\"listwright-xlsx.so\" kann nicht geladen werden (nicht gefunden)."),
            std::string::npos)
      << p.output;
  EXPECT_FALSE(std::filesystem::exists(p.dir / "g.xlsx"));
}

// Sources the completion script and calls _listwright with COMP_WORDS and COMP_CWORD set as bash
// sets them while completing; current is the index of the word being completed.
TEST(CommandLineProgram, BashCompletesOptionsFormatsAndColumns) {
  Program p;
  const std::string script = test::SourceDir() + "/docs/listwright.bash-completion";
  const struct {
    const char* words;
    int current;
    const char* expected;
  } cases[] = {
      {"listwright --for", 1, "--format"},
      {"listwright -f js", 2, "json"},
      {"listwright --layout t", 2, "tree"},
      {"listwright -c FileName,FileSizeB", 2, "FileName,FileSizeBytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    ASSERT_EQ(p.Run("bash -c 'source \"" + script + "\"; COMP_WORDS=(" + c.words + "); COMP_CWORD=" +
                    std::to_string(c.current) + "; _listwright; echo \"${COMPREPLY[*]}\"'"),
              0)
        << p.output;
    // In the column case only the part after the last comma is completed, and the columns before
    // it are kept in the reply.
    EXPECT_NE(p.output.find(c.expected), std::string::npos) << p.output;
  }
}

}  // namespace
}  // namespace lw
