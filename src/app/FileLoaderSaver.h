#pragma once
// The document-file controller of the main window: the current listing settings file, the
// commands new / open / reopen / save / save as with their questions and messages, and the list
// of recently opened files. What a file holds is the owner's business (OnFileNew, OnFileOpen,
// OnFileSave).

#include <functional>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "foundation/SettingsKeys.h"

namespace lw {

/// A Boolean that is read as stored and always written as "0".
struct WrittenAsFalse : BoolForm {
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key, bool) const {
    BoolForm::Write(ini, section, key, false);
  }
};

class TFileLoaderSaver {
 public:
  /// The name of a new file that was never saved.
  static constexpr const char* kUnnamed = "unbenannt";

  explicit TFileLoaderSaver(IMessages& messages) : FMessages(messages) { ResetKeys(*this); }

  // --- settings
  std::string Extension = "lwset";  ///< without the leading dot
  std::string FileDesc;             ///< empty for this program
  std::string ProgramName = "Veltrum Listwright";
  int ReOpenMax = 8;
  bool ReOpenLastEnabled;
  bool NewFileSaveTemp = false;
  int BackupCount;  ///< stored only
  bool FileWasOpenAtAppExit;
  bool IsFirstStart;

  // --- events of the owner
  /// Reset the settings; true when done.
  std::function<bool(const std::string& fileName)> OnFileNew;
  /// Load the settings from the file; true when done.
  std::function<bool(const std::string& fileName)> OnFileOpen;
  /// Save the settings to the file; true when done.
  std::function<bool(const std::string& fileName, bool saveAs)> OnFileSave;
  /// The current file name changed (the window caption follows).
  std::function<void()> OnFileNameChanged;
  /// The recent-files list changed (the menu follows).
  std::function<void()> OnRecentFilesChanged;

  // --- state
  const std::string& FileName() const { return FFileName; }
  bool Saved() const { return FSaved; }
  /// Most recent first.
  const std::vector<std::string>& FileNames() const { return FFileNames; }
  /// The window caption: the title, " - " and the file name (the title alone without one).
  std::string Caption(const std::string& title) const;

  // --- commands
  /// Asks to save a changed file, then resets (with `reload` false the owner is not asked to
  /// reload, as at program start). False when cancelled or the owner failed.
  bool FileNew(bool reload = true);
  /// Asks to save a changed file, then lets the user choose a file and opens it.
  bool FileOpenDlg();
  /// Opens a named file (recent-files entry, command line).
  bool FileOpen(const std::string& name);
  /// Saves to the current file, or asks for a name when there is none yet.
  bool FileSave();
  /// Asks for a name and saves to it.
  bool FileSaveAs();
  /// Asks "Liste leeren?" and empties the recent-files list on Yes.
  bool ClearRecentFiles();

  /// The filter of the file dialogs: {"Veltrum Listwright Datei (*.lwset)", "*.lwset"}.
  std::pair<std::string, std::string> FileFilter() const;

  // --- state in the program settings file
  /// Reads section `section` ("FileLS") and the recent files of "MRU\OpenedFiles" + section.
  void LoadFromIni(TCustomIniFile& ini, const std::string& section);
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  /// The keys of section "FileLS". "IsFirstStart" is always written as "0": whoever reads
  /// the file again is past the first start.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    keys.Bool("FileWasOpenAtAppExit", self.FileWasOpenAtAppExit, false);
    keys.Bool("ReOpenLastEnabled", self.ReOpenLastEnabled, false);
    keys.Key("IsFirstStart", self.IsFirstStart, true, WrittenAsFalse{});
    keys.Int("BackupCount", self.BackupCount, 4, 0, 999);
  }

 private:
  bool AskSaveChanged();
  bool OpenChosen(const std::string& name);
  bool IsReadOnly(const std::string& name) const;
  void ShowReadOnlyError(const std::string& name);
  void SetFileName(const std::string& name);
  void AddRecent(const std::string& name);

  IMessages& FMessages;
  std::string FFileName;
  bool FSaved = true;
  std::vector<std::string> FFileNames;
};

}  // namespace lw
