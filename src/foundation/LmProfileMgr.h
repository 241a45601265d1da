#pragma once
// The profile manager without its windows: which profile of a list is current, what a profile
// menu or box shows, and the manage dialog ("Verwalten...") as a working copy with its commands
// and messages. The windows (the wizard's column-template menu, the export window's template
// menu, the manage dialog) only show what these classes say and pass the user's clicks on.

#include <functional>
#include <string>
#include <vector>

#include "foundation/LmProfile.h"

namespace lw {

/// One entry of a profile popup menu.
struct ProfileMenuItem {
  enum class Kind { Manage, Separator, Profile };
  Kind Type = Kind::Profile;
  /// "Verwalten..." or the profile's name (as stored: a window doubles its "&").
  std::string Caption;
  /// The profile's index in the list; -1 for the other entries.
  int ProfileIndex = -1;
  /// The current profile's entry.
  bool Checked = false;
};

/// A host's manager of one profile list (the list stays the host's). It makes itself the
/// list's OnUseProfile, so applying or saving a profile makes it current.
class TLmProfileMgr {
 public:
  explicit TLmProfileMgr(TLmProfiles& profiles);
  ~TLmProfileMgr();
  TLmProfileMgr(const TLmProfileMgr&) = delete;
  TLmProfileMgr& operator=(const TLmProfileMgr&) = delete;

  static constexpr const char* kManageCaption = "Verwalten...";

  TLmProfiles& Profiles() const { return FProfiles; }

  // --- captions (the program keeps these defaults for both lists)
  std::string CaptionProfile = "Vorlage";
  std::string CaptionProfilePlural = "Vorlagen";
  std::string CaptionSave = "Speichern als";
  std::string CaptionSaveAsNew = "Neue Vorlage";
  std::string CaptionSaveAsExisting = "Vorhandene Vorlage";

  /// Raised after the current profile changed.
  std::function<void()> OnEnableActions;
  /// Raised when the host's menu, combo box or list box must be filled again.
  std::function<void()> OnRefill;

  /// The current profile's index, -1 for none.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);
  /// The current profile's ID, -1 for none.
  int GetProfileID() const;

  /// After loading the list: with selectNoItem there is no current profile; then the
  /// controls are filled again.
  void AfterLoad(bool selectNoItem);
  /// The popup menu: "Verwalten...", a separator, then one entry per profile in list order,
  /// the current one checked.
  std::vector<ProfileMenuItem> MenuItems() const;
  /// A combo or list box: the profiles' names in list order (the current one is ItemIndex).
  std::vector<std::string> BoxItems() const;
  /// A click on a profile entry: applies that profile, which becomes current.
  void ProfileUseFromMenu(int profileIndex);
  /// As the list's, for the current profile.
  bool AskSaveProfile();

 private:
  TLmProfiles& FProfiles;
  std::function<void(int)> FFormerOnUse;
  int FItemIndex = -1;
};

/// The manage dialog without its window. It works on a deep copy of the host's list:
/// - a data-object list (column templates): "OK" (Accept) puts the copy in place of the
///   host's list, "Abbrechen" simply drops the copy;
/// - a host-stored list (export templates): every command writes to the list's file at once,
///   so there is no "Abbrechen"; "Schließen" (also Esc and closing the window) is Accept.
class ProfileManageModel {
 public:
  explicit ProfileManageModel(TLmProfileMgr& host);

  // --- texts
  std::string WindowCaption() const { return FHost.CaptionProfilePlural; }
  std::string SaveHeading() const { return FHost.CaptionSave; }
  std::string NewLabel() const { return FHost.CaptionSaveAsNew; }
  std::string ExistingLabel() const { return FHost.CaptionSaveAsExisting; }
  std::string ListLabel() const { return FHost.CaptionProfilePlural; }
  /// Only a data-object list can be cancelled.
  bool HasCancel() const { return FCopy.HasDataObj; }
  /// "OK", or "Schließen" for a host-stored list.
  std::string AcceptCaption() const { return HasCancel() ? "OK" : "Schließen"; }

  // --- the list
  const TLmProfiles& Copy() const { return FCopy; }
  std::vector<std::string> Names() const;
  /// The selected rows and the current (focused) row as the window has them.
  void SetSelection(std::vector<int> rows, int current);
  const std::vector<int>& Selection() const { return FSelection; }
  /// The current entry: the focused row when it is selected, else the first selected; -1.
  int Current() const { return FCurrent; }
  /// The text of the name field beside "Speichern...".
  std::string NameField;

  // --- enabling
  bool CanOverwrite() const { return FCurrent >= 0; }
  bool CanDelete() const { return FCurrent >= 0; }
  bool CanRename() const { return !FSelection.empty(); }
  /// "Standard..." needs a list that has default profiles.
  bool CanAddDefaults() const { return static_cast<bool>(FCopy.OnAddDefProfiles); }

  // --- commands; each answers whether the list changed (then show Names() and Selection())
  /// "Speichern...": the host's settings as a new profile named by the name field (asked for
  /// when empty); the new entry becomes the selection.
  bool Save();
  /// "Überschreiben...": one entry, after "Vorlage \"%s\" überschreiben?".
  bool Overwrite();
  /// "Umbenennen...": one entry, name asked for, refused when another entry has it.
  bool Rename();
  /// "Löschen..." (also the Delete key): every selected entry after one question.
  bool Delete();
  /// "Standard...": after "Standard-Vorlagen einfügen?" the missing defaults are added.
  bool AddDefaults();

  /// "OK" / "Schließen": the host's list becomes the copy; the current profile is the last one
  /// saved here (the list counts as saved), else the one current before (when it is gone there
  /// is none and the list counts as unsaved); the host's controls are filled again.
  void Accept();

 private:
  bool RefuseMultiple() const;
  void SelectOnly(int row);

  TLmProfileMgr& FHost;
  TLmProfiles FCopy;
  IMessages* FMessages;
  int FCurrentIdBefore;
  int FLastSavedId = -1;
  std::vector<int> FSelection;
  int FCurrent = -1;
};

}  // namespace lw
