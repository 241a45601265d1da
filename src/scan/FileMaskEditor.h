#pragma once
// The editor of the user's file-type groups (window "Dateimasken", behind "Bearbeiten..." on
// the "Dateien" page) without the window: the sorted list of user groups, the three fields of
// the shown entry, the buttons "&Neu", "&Löschen", "&Speichern", "&Verwerfen", "OK",
// "Abbrechen" and "Hilfe", and their questions. The editor works on its own copy of the
// groups; only OK hands the edited groups back and rebuilds the template choice.

#include <array>
#include <string>
#include <vector>

#include "foundation/Messages.h"
#include "scan/FileFilterSettings.h"

namespace lw {

/// The information text about file masks (link "Was sind Dateimasken?" and "Hilfe").
std::string FileMaskHelpText();

class TFileMaskEditor {
 public:
  // Captions the window shows.
  static constexpr const char* kWindowCaption = "Dateimasken";
  static constexpr int kMinWidth = 550;
  static constexpr int kMinHeight = 450;
  static constexpr std::array<const char*, 3> kColumnHeads = {"Beschreibung", "Einschließen",
                                                              "Außschließen"};
  static constexpr const char* kDescriptionLabel = "Beschreibung";
  static constexpr const char* kIncludeLabel = "Einschließen Dateimaske";
  static constexpr const char* kExcludeLabel = "Ausschließen Dateimaske";

  /// The field the cursor is put into after an action.
  enum class Field { None, Description, Include, Exclude };

  /// Starts with a copy of `groups` (system groups included, but never shown or changed),
  /// nothing selected and empty fields.
  TFileMaskEditor(const TFileExtList& groups, IMessages& messages);
  TFileMaskEditor(const TFileMaskEditor&) = delete;
  TFileMaskEditor& operator=(const TFileMaskEditor&) = delete;

  /// The list's rows: the user groups of the copy, sorted by description (letter case
  /// ignored; equal descriptions keep their list order).
  std::vector<const TFileExtItem*> Rows() const;
  /// Row of the shown entry; -1 while a new entry is being entered.
  int SelectedRow() const;

  // The three fields as the user edits them.
  std::string Description;
  std::string Include;
  std::string Exclude;
  /// Where the cursor goes after the last action (Field::None: it stays).
  Field FocusField = Field::None;

  /// True while the fields differ from the shown entry (or, for a new entry, are not all
  /// empty).
  bool EntryModified() const;
  /// True when OK would change the groups: saved or deleted entries, or a pending change.
  bool HasChanges() const;
  /// "&Löschen" needs a shown entry; "&Speichern" and "&Verwerfen" a pending change.
  bool CanDelete() const { return FShown != nullptr; }
  bool CanSave() const { return EntryModified(); }
  bool CanDiscard() const { return EntryModified(); }

  /// "&Neu": empties the fields for a new entry, cursor into "Beschreibung". A pending change
  /// is offered for saving first; false when that save failed (nothing else happens).
  bool New();
  /// The user selects a row: a pending change is offered for saving first ("Möchten Sie den
  /// geänderten Eintrag ... speichern?"), then the row's values fill the fields. False when
  /// the pending change could not be saved; the shown entry then stays.
  bool Select(int row);
  /// "&Speichern": checks the description, then the include mask (message and cursor on the
  /// empty field); a new entry is appended to the copy, a shown one updated. True when saved.
  bool Save();
  /// "&Löschen": asks, then removes the shown entry and empties the fields. True when removed.
  bool Delete();
  /// "&Verwerfen": the fields show the entry's stored values again.
  void Discard();
  /// "Hilfe": shows the mask information text.
  void Help();

  /// "OK": saves a pending change first (false, window stays open, when that fails), then
  /// copies the edited groups into `target` and rebuilds `choice` from `target` with the
  /// current texts of its two mask fields.
  bool Ok(TFileExtList& target, TFileMaskChoice& choice);
  /// "Abbrechen" or closing the window: with changes, asks "Änderungen verwerfen und Fenster
  /// schließen?" (warning, Yes/No). True when the window may close; the groups outside are
  /// left as they were.
  bool Cancel();

  /// The editor's copy of the groups.
  const TFileExtList& Groups() const { return FGroups; }

 private:
  bool SavePendingChange();
  void ShowEntry(const TFileExtItem* item);

  IMessages& FMessages;
  TFileExtList FGroups;
  const TFileExtItem* FShown = nullptr;  ///< entry in FGroups whose values the fields show
  bool FListChanged = false;
};

}  // namespace lw
