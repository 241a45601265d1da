/*
 * Keeps an editable copy of the file-type groups plus the three fields of one entry. FShown points
 * to the entry in the copy that the fields came from, and EntryModified compares the fields with
 * it. Every action that leaves the shown entry (New, Select) first passes through
 * SavePendingChange, which asks and may call Save; Ok saves a pending change directly. Only Ok
 * writes the copy back to the caller's list and rebuilds the choice.
 */
#include "scan/FileMaskEditor.h"

#include <algorithm>

#include "foundation/NaturalCompare.h"

namespace lw {

std::string FileMaskHelpText() {
  return "Mit Dateimasken werden Dateien anhand ihres Names ausgewählt. Dateimasken können "
         "Platzhalter enthalten. Gültige Platzhalter sind das Sternchen (*) für eine beliebige "
         "Anzahl von Zeichen und das Fragezeichen (?) für genau ein Zeichen. Mehrere "
         "Dateimasken werden mit einem Semikolon getrennt.\n"
         "\n"
         "Beispiel 1: *.txt\n"
         "Findet alle TXT-Dateien\n"
         "\n"
         "Beispiel 2: *sonne*.doc;*.bmp;*.jpg\n"
         "Findet alle DOC-Dateien, die das Wort sonne enthalten sowie alle BMP- und "
         "JPG-Dateien.";
}

TFileMaskEditor::TFileMaskEditor(const TFileExtList& groups, IMessages& messages)
    : FMessages(messages) {
  FGroups.Assign(groups);
}

// Returns pointers into FGroups, valid only until Save or Delete changes that list. stable_sort
// keeps list order among descriptions that CompareText finds equal.
std::vector<const TFileExtItem*> TFileMaskEditor::Rows() const {
  std::vector<const TFileExtItem*> rows;
  for (const TFileExtItem* g : FGroups)
    if (!g->System) rows.push_back(g);
  std::stable_sort(rows.begin(), rows.end(), [](const TFileExtItem* a, const TFileExtItem* b) {
    return CompareText(a->Caption, b->Caption) < 0;
  });
  return rows;
}

// Searches by pointer in freshly built rows, so after a save renames an entry the result follows
// the new sort.
int TFileMaskEditor::SelectedRow() const {
  if (!FShown) return -1;
  const auto rows = Rows();
  const auto it = std::find(rows.begin(), rows.end(), FShown);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// With no shown entry, any nonempty field counts as a pending new entry.
bool TFileMaskEditor::EntryModified() const {
  if (!FShown) return !Description.empty() || !Include.empty() || !Exclude.empty();
  return Description != FShown->Caption || Include != FShown->Extensions ||
         Exclude != FShown->ExtensionsExclude;
}

bool TFileMaskEditor::HasChanges() const { return FListChanged || EntryModified(); }

// Passing nullptr empties all three fields; Discard passes FShown to reload the stored values.
void TFileMaskEditor::ShowEntry(const TFileExtItem* item) {
  FShown = item;
  Description = item ? item->Caption : std::string();
  Include = item ? item->Extensions : std::string();
  Exclude = item ? item->ExtensionsExclude : std::string();
}

// True means the caller may go on: nothing was pending, the user declined, or the save worked.
// False only when Save found a required field empty.
bool TFileMaskEditor::SavePendingChange() {
  if (!EntryModified()) return true;
  if (!FMessages.Ask("Möchten Sie den geänderten Eintrag \"" + Description + "\" speichern?"))
    return true;  // No: the change is dropped with the entry that is left
  return Save();
}

bool TFileMaskEditor::New() {
  if (!SavePendingChange()) return false;
  ShowEntry(nullptr);
  FocusField = Field::Description;
  return true;
}

bool TFileMaskEditor::Select(int row) {
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  const TFileExtItem* target = rows[static_cast<std::size_t>(row)];
  // Selecting the shown row again asks nothing and keeps unsaved edits.
  if (target == FShown) return true;
  if (!SavePendingChange()) return false;
  ShowEntry(target);
  FocusField = Field::None;
  return true;
}

bool TFileMaskEditor::Save() {
  const auto missing = [this](const char* label, Field field) {
    FMessages.Error(std::string("Bitte füllen Sie das Feld \"") + label + "\" aus.");
    FocusField = field;
    return false;
  };
  // Description is checked before Include, so when both are empty only the description is
  // reported.
  if (Description.empty()) return missing(kDescriptionLabel, Field::Description);
  if (Include.empty()) return missing(kIncludeLabel, Field::Include);
  // An unchanged entry needs no write and leaves FListChanged as it is.
  if (!EntryModified()) return true;

  TFileExtItem* item = nullptr;
  if (FShown) {
    // FShown is const, so the writable item is looked up by its index in FGroups.
    item = FGroups.Items(FGroups.IndexOf(FShown));
  } else {
    // The list creates the new item and takes it over with Add; item keeps a raw pointer to it.
    auto created = FGroups.CreateItem();
    item = created.get();
    FGroups.Add(std::move(created));
  }
  item->Caption = Description;
  item->Extensions = Include;
  item->ExtensionsExclude = Exclude;
  // A saved entry always becomes a user group, so it shows in Rows.
  item->System = false;
  FShown = item;
  FListChanged = true;
  FocusField = Field::None;
  return true;
}

bool TFileMaskEditor::Delete() {
  if (!FShown) return false;
  // mbNo makes No the default answer.
  if (!FMessages.Ask("Eintrag \"" + FShown->Caption + "\" aus Liste löschen?", mbNo)) return false;
  FGroups.Remove(FShown);
  ShowEntry(nullptr);
  FListChanged = true;
  FocusField = Field::None;
  return true;
}

void TFileMaskEditor::Discard() { ShowEntry(FShown); }

void TFileMaskEditor::Help() { FMessages.Info(FileMaskHelpText()); }

bool TFileMaskEditor::Ok(TFileExtList& target, TFileMaskChoice& choice) {
  // A failed Save leaves target and choice untouched.
  if (EntryModified() && !Save()) return false;
  // The choice's entries point into `target`: rebuild them right after the copy.
  target.Assign(FGroups);
  choice.DisplayFileMasks(target);
  FListChanged = false;
  return true;
}

bool TFileMaskEditor::Cancel() {
  // Without changes the window closes without asking; the question's default answer is No.
  if (!HasChanges()) return true;
  return FMessages.Show(MsgKind::Warning, "Änderungen verwerfen und Fenster schließen?",
                        mbYes | mbNo, mbNo) == mbYes;
}

}  // namespace lw
