#pragma once
// A test bench for export runs: a temporary folder, scripted messages, an in-memory
// clipboard, a launcher that only records, the component with a fake listing attached, and
// window settings pointing at a destination in the folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeListing.h"
#include "export/ExportRun.h"
#include "foundation/Messages.h"
#include "platform/Clipboard.h"
#include "platform/OpenFile.h"
#include "support/TestDir.h"

namespace lw::test {

class RecordingLauncher : public IFileLauncher {
 public:
  bool Open(const std::string& path) override {
    Opened.push_back(path);
    return true;
  }
  bool Print(const std::string& path) override {
    Printed.push_back(path);
    return true;
  }
  std::vector<std::string> Opened;
  std::vector<std::string> Printed;
};

class ExportFixture : public ::testing::Test {
 protected:
  ExportFixture() {
    services.Messages = &messages;
    services.Clipboard = &clipboard;
    services.Launcher = &launcher;
    listing.Attach(assi);
    assi.IniFileName = dir / "Settings.ini";
    settings.OpenAfterExport = false;
    settings.OverwritePrompt = false;
  }
  ~ExportFixture() override { RemovePrivateTempFolder(services.PreviewFolder); }

  /// Adds an output field reading column `index`.
  TExpField& AddField(const std::string& name, const std::string& caption, int widthInChars,
                      TContentType type = ctString) {
    const int index = assi.Fields.Count();
    assi.Fields.Add(MakeField(name, caption, index, widthInChars, type));
    return *assi.Fields[index];
  }

  /// Exports in `format` to `name` in the test folder; returns the file's bytes ("" when
  /// no file was written).
  std::string ExportToFile(TExpFormat format, const std::string& name = "out") {
    settings.ExpFormat = format;
    settings.CopyToClipBoard = false;
    settings.Destination = dir / name;
    result = RunExport(assi, settings, false, services);
    return ReadIfExists(settings.Destination);
  }

  ExportRunResult Preview(TExpFormat format) {
    settings.ExpFormat = format;
    result = RunExport(assi, settings, true, services);
    return result;
  }

  std::string ReadIfExists(const std::string& path) const {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
  }

  /// Names in the test folder (temporary files included).
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TestDir dir;
  ScriptedMessages messages;
  MemoryClipboard clipboard;
  RecordingLauncher launcher;
  ExportServices services;
  TExportAssi assi;
  FakeListing listing;
  TExportSettings settings;
  ExportRunResult result;
};

}  // namespace lw::test
