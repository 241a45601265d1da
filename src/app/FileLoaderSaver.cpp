/*
 * Implements the file commands of TFileLoaderSaver. Questions and file dialogs go through
 * IMessages, and the owner's OnFileNew, OnFileOpen and OnFileSave callbacks read and write the
 * content. The class tracks the current file name, the saved flag and the recent-files list, which
 * SetFileName feeds. Each command that replaces the current file first calls AskSaveChanged, and
 * the saved flag and an empty name are set before the owner is called.
 */
#include "app/FileLoaderSaver.h"

#include <filesystem>

#include "foundation/NaturalCompare.h"
#include "platform/PathStatus.h"

namespace fs = std::filesystem;

namespace lw {
namespace {

// The absolute, normalised form of a path (what the user sees in captions and recent files).
std::string LongName(const std::string& name) {
  // On an error from fs::absolute the name is returned unchanged.
  std::error_code ec;
  const fs::path abs = fs::absolute(fs::path(name), ec);
  return ec ? name : abs.lexically_normal().string();
}

}  // namespace

std::string TFileLoaderSaver::Caption(const std::string& title) const {
  return FFileName.empty() ? title : title + " - " + FFileName;
}

std::pair<std::string, std::string> TFileLoaderSaver::FileFilter() const {
  // An empty FileDesc gives "Datei", so the defaults yield {"Veltrum Listwright Datei (*.lwset)",
  // "*.lwset"}.
  const std::string desc = FileDesc.empty() ? "Datei" : FileDesc + "-Datei";
  return {ProgramName + " " + desc + " (*." + Extension + ")", "*." + Extension};
}

bool TFileLoaderSaver::AskSaveChanged() {
  if (FSaved) return true;
  const std::string desc = FileDesc.empty() ? "Datei" : FileDesc + "-Datei";
  const MsgResult answer = FMessages.Show(
      MsgKind::Confirmation, desc + " \"" + FFileName + "\" speichern?", mbYes | mbNo | mbCancel,
      mbCancel);
  // Cancel aborts the command, Yes aborts only if saving fails, and No goes on and discards the
  // changes.
  if (answer == mbCancel) return false;
  if (answer == mbYes) return FileSave();
  return true;
}

void TFileLoaderSaver::SetFileName(const std::string& name) {
  FFileName = name;
  // Neither the empty name nor kUnnamed enters the recent-files list.
  if (!name.empty() && name != kUnnamed) AddRecent(name);
  if (OnFileNameChanged) OnFileNameChanged();
}

void TFileLoaderSaver::AddRecent(const std::string& name) {
  // A SameText match is removed and reinserted at the front rather than duplicated.
  for (auto it = FFileNames.begin(); it != FFileNames.end(); ++it)
    if (SameText(*it, name)) {
      FFileNames.erase(it);
      break;
    }
  FFileNames.insert(FFileNames.begin(), name);
  // With ReOpenMax 8 and eight entries, a new name makes nine and the oldest is dropped; a
  // negative ReOpenMax empties the list.
  if (static_cast<int>(FFileNames.size()) > ReOpenMax)
    FFileNames.resize(static_cast<size_t>(std::max(ReOpenMax, 0)));
  if (OnRecentFilesChanged) OnRecentFilesChanged();
}

bool TFileLoaderSaver::FileNew(bool reload) {
  if (!AskSaveChanged()) return false;
  // The name is cleared before the owner resets, so a failing OnFileNew leaves no file name, while
  // the saved flag is already true.
  FSaved = true;
  SetFileName("");
  if (reload && OnFileNew && !OnFileNew(kUnnamed)) return false;
  SetFileName(kUnnamed);
  return true;
}

bool TFileLoaderSaver::OpenChosen(const std::string& name) {
  FSaved = true;
  SetFileName("");
  if (OnFileOpen && !OnFileOpen(name)) return false;
  SetFileName(name);
  return true;
}

bool TFileLoaderSaver::FileOpenDlg() {
  if (!AskSaveChanged()) return false;
  FileDialogRequest request;
  request.Title = "Einstellungen öffnen";
  request.Filters = {FileFilter()};
  request.DefaultExt = Extension;
  request.OverwritePrompt = false;
  // The dialog starts in the current file's folder only when that file exists.
  if (IsRegularFile(FFileName)) request.InitialDir = fs::path(FFileName).parent_path().string();
  const auto chosen = FMessages.OpenFileName(request);
  if (!chosen) return false;
  if (!IsRegularFile(*chosen)) {
    FMessages.Error("Die Datei \"" + *chosen +
                    "\" konnte nicht geöffnet werden. Die Datei existiert nicht.");
    return false;
  }
  // The existence check uses the chosen name, but the file is opened and listed under its absolute
  // form.
  return OpenChosen(LongName(*chosen));
}

bool TFileLoaderSaver::FileOpen(const std::string& name) {
  if (!AskSaveChanged()) return false;
  const std::string full = LongName(name);
  if (!IsRegularFile(full)) {
    FMessages.Error("Die Datei \"" + name +
                    "\" konnte nicht geöffnet werden. Die Datei existiert nicht.");
    return false;
  }
  return OpenChosen(full);
}

bool TFileLoaderSaver::IsReadOnly(const std::string& name) const {
  return IsWriteProtected(name);
}

void TFileLoaderSaver::ShowReadOnlyError(const std::string& name) {
  FMessages.Error("Die " + FileDesc + "Datei \"" + name + "\" kann nicht gespeichert werden! " +
                  "Die Datei ist schreibgeschützt. Entfernen Sie den Schreibschutz oder " +
                  "wählen Sie einen anderen Namen.");
}

bool TFileLoaderSaver::FileSave() {
  // An empty name, kUnnamed or a deleted file all lead to Save As.
  if (!IsRegularFile(FFileName)) return FileSaveAs();
  if (IsReadOnly(FFileName)) {
    ShowReadOnlyError(FFileName);
    FSaved = false;
    return false;
  }
  // Without an OnFileSave handler the save counts as failed.
  FSaved = OnFileSave ? OnFileSave(FFileName, false) : false;
  return FSaved;
}

bool TFileLoaderSaver::FileSaveAs() {
  FileDialogRequest request;
  request.Title = "Einstellungen speichern unter";
  request.Filters = {FileFilter()};
  request.DefaultExt = Extension;
  request.OverwritePrompt = true;
  if (!FFileName.empty()) {
    const fs::path current(FFileName);
    request.InitialDir = current.has_parent_path() ? current.parent_path().string() : "";
    request.FileName = current.filename().string();
  }
  auto chosen = FMessages.SaveFileName(request);
  if (!chosen) return false;
  std::string name = LongName(*chosen);
  // An extension is added only when there is none, so "list" becomes "list.lwset" but "list.txt"
  // stays.
  if (fs::path(name).extension().empty()) name += "." + Extension;
  if (IsReadOnly(name)) {
    ShowReadOnlyError(name);
    FSaved = false;
    return false;
  }
  FSaved = OnFileSave ? OnFileSave(name, true) : false;
  // The file name changes only after a successful save, so a failed Save As keeps the old name.
  if (FSaved) SetFileName(name);
  return FSaved;
}

bool TFileLoaderSaver::ClearRecentFiles() {
  if (!FMessages.Ask("Liste leeren?", mbNo)) return false;
  FFileNames.clear();
  if (OnRecentFilesChanged) OnRecentFilesChanged();
  return true;
}

void TFileLoaderSaver::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  LoadKeys(*this, ini, section);
  FFileNames.clear();
  const std::string mru = "MRU\\OpenedFiles" + section;
  // Reading stops at the first missing or empty ItemN. Files that no longer exist are skipped
  // without stopping, so Item0, a vanished Item1 and Item2 load as two entries.
  for (int i = 0;; ++i) {
    const std::string path = ini.ReadString(mru, "Item" + std::to_string(i), "");
    if (path.empty()) break;
    if (IsRegularFile(path) && static_cast<int>(FFileNames.size()) < ReOpenMax)
      FFileNames.push_back(path);
  }
  if (OnRecentFilesChanged) OnRecentFilesChanged();
}

void TFileLoaderSaver::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  SaveKeys(*this, ini, section);
  const std::string mru = "MRU\\OpenedFiles" + section;
  // The old section is erased first, because loading stops at a gap and entries from a longer
  // earlier list would otherwise stay.
  ini.EraseSection(mru);
  for (size_t i = 0; i < FFileNames.size(); ++i)
    ini.WriteString(mru, "Item" + std::to_string(i), FFileNames[i]);
}

}  // namespace lw
