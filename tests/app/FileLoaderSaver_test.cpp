/*
 * Tests TFileLoaderSaver, which keeps the current file name, a list of recent files and whether
 * the file is saved, and hands the actual new, open and save work to the OnFileNew, OnFileOpen and
 * OnFileSave callbacks. The Controller fixture records each callback call as a string and can make
 * saving report failure; ScriptedMessages supplies answers to prompts and collects the texts
 * shown. The tests cover the order and storage of recent files, missing files, a first save under
 * a typed name, and the prompts around a read-only file.
 */
#include "app/FileLoaderSaver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/LmIni.h"
#include "support/TestDir.h"

namespace lw {
namespace {

struct Controller {
  ScriptedMessages messages;
  TFileLoaderSaver files{messages};
  std::vector<std::string> calls;
  bool saveWorks = true;
  Controller() {
    // The comma operator records the call and then yields true as the callback's result.
    files.OnFileNew = [this](const std::string& n) { return calls.push_back("new " + n), true; };
    files.OnFileOpen = [this](const std::string& n) { return calls.push_back("open " + n), true; };
    files.OnFileSave = [this](const std::string& n, bool as) {
      calls.push_back(std::string(as ? "saveas " : "save ") + n);
      return saveWorks;
    };
  }
};

TEST(FileLoaderSaver, RecentFilesMoveToTheFrontAndKeepEight) {
  test::TestDir dir;
  Controller c;
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) names.push_back(dir.WriteFile("f" + std::to_string(i) + ".lwset"));
  // Eight distinct files fill the recent list to its limit of eight.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(c.files.FileOpen(names[static_cast<size_t>(i)]));
  ASSERT_TRUE(c.files.FileOpen(names[2]));  // opened again: to the top, not twice
  EXPECT_EQ(c.files.FileNames().size(), 8u);
  EXPECT_EQ(c.files.FileNames().front(), names[2]);
  ASSERT_TRUE(c.files.FileOpen(names[8]));  // a ninth file drops the oldest
  EXPECT_EQ(c.files.FileNames().size(), 8u);
  EXPECT_EQ(c.files.FileNames().front(), names[8]);
  // names[0] was opened first, so it is the one dropped by the ninth file.
  EXPECT_EQ(std::count(c.files.FileNames().begin(), c.files.FileNames().end(), names[0]), 0);
  // The caption is the given title, " - " and the current file name.
  EXPECT_EQ(c.files.Caption("Veltrum Listwright"), "Veltrum Listwright - " + names[8]);

  // Stored in the program settings and read back (missing files dropped).
  TLmIni ini("");
  c.files.SaveToIni(ini, "FileLS");
  // The list is stored in a section named "MRU\\OpenedFiles" followed by the section argument,
  // newest first as Item0.
  EXPECT_EQ(ini.ReadString("MRU\\OpenedFilesFileLS", "Item0", ""), names[8]);
  EXPECT_FALSE(ini.ReadBool("FileLS", "IsFirstStart", true));
  // Deleting the newest file shows LoadFromIni dropping entries whose files are gone: eight become
  // seven, with names[2] moving to the front.
  std::remove(names[8].c_str());
  Controller fresh;
  fresh.files.LoadFromIni(ini, "FileLS");
  EXPECT_EQ(fresh.files.FileNames().size(), 7u);
  EXPECT_EQ(fresh.files.FileNames().front(), names[2]);
}

TEST(FileLoaderSaver, OpeningAMissingFileChangesNothing) {
  test::TestDir dir;
  Controller c;
  EXPECT_FALSE(c.files.FileOpen(dir / "fehlt.lwset"));
  EXPECT_EQ(c.messages.Texts().at(0), "Die Datei \"" + (dir / "fehlt.lwset") +
                                          "\" konnte nicht geöffnet werden. Die Datei existiert "
                                          "nicht.");
  // A missing file never reaches the open callback.
  EXPECT_TRUE(c.calls.empty());
  EXPECT_TRUE(c.files.FileNames().empty());
}

TEST(FileLoaderSaver, NewUnnamedFilesAreSavedUnderAChosenNameWithTheExtension) {
  test::TestDir dir;
  Controller c;
  ASSERT_TRUE(c.files.FileNew());
  EXPECT_EQ(c.files.FileName(), "unbenannt");
  EXPECT_TRUE(c.files.FileNames().empty());  // "unbenannt" is never recorded
  // TextAnswers supplies the name typed at the save-as prompt; it has no extension, so .lwset is
  // appended before the save callback runs.
  c.messages.TextAnswers.push_back(dir / "liste");
  ASSERT_TRUE(c.files.FileSave());
  EXPECT_EQ(c.calls.back(), "saveas " + (dir / "liste.lwset"));
  EXPECT_EQ(c.files.FileName(), dir / "liste.lwset");
}

TEST(FileLoaderSaver, ReadOnlyFilesAreRefusedAndAFailedSaveAsksLater) {
  test::TestDir dir;
  Controller c;
  const std::string name = dir.WriteFile("fest.lwset");
  ASSERT_TRUE(c.files.FileOpen(name));
  // Read-only for everyone, including the owner.
  chmod(name.c_str(), 0444);
  EXPECT_FALSE(c.files.FileSave());
  EXPECT_EQ(c.messages.Texts().back(),
            "Die Datei \"" + name + "\" kann nicht gespeichert werden! Die Datei ist "
            "schreibgeschützt. Entfernen Sie den Schreibschutz oder wählen Sie einen anderen "
            "Namen.");
  // Saved stays false after the refused save, so the next reset has to ask first.
  EXPECT_FALSE(c.files.Saved());

  // Not saved: a reset asks first; Cancel keeps everything.
  c.messages.Answers.push_back(mbCancel);
  EXPECT_FALSE(c.files.FileNew());
  EXPECT_EQ(c.messages.Texts().back(), "Datei \"" + name + "\" speichern?");
  EXPECT_EQ(c.files.FileName(), name);
  // No: reset without saving.
  c.messages.Answers.push_back(mbNo);
  // No discards the unsaved state: the file becomes unnamed and counts as saved again.
  EXPECT_TRUE(c.files.FileNew());
  EXPECT_EQ(c.files.FileName(), "unbenannt");
  EXPECT_TRUE(c.files.Saved());
}

}  // namespace
}  // namespace lw
