#pragma once
// Profiles: named sets of settings ("Vorlagen") that can be saved and applied again. A list of
// profiles comes in two kinds:
//  - a data-object list (HasDataObj): every profile carries its settings in a data object and
//    the whole list is saved with its host's settings, in the numbered sections prefix1,
//    prefix2, ... ("Name", "ProfileID"), the data object in sections beginning with
//    prefix + n + ".";
//  - a host-stored list: a profile is only a name and an ID; the host writes and reads its
//    settings itself in the section prefix + ID (and sections beginning with prefix + ID + "."),
//    and every change goes to the list's file at once.
// The section named exactly as the prefix holds "MaxID", the highest ID ever given, so that the
// ID of a deleted profile is never given again.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/LmIni.h"
#include "foundation/LmList.h"
#include "foundation/Messages.h"
#include "foundation/SettingsKeys.h"

namespace lw {

class TLmProfile : public TLmPersistent {
 public:
  std::string Name;
  /// Unique within its list; 0 or less means "not given yet".
  int ID = 0;
  /// The settings of a profile of a data-object list (given by the list's OnCreateItem).
  std::unique_ptr<TLmPersistent> Data;

  /// "Name" (default "(leer)"), the one key of a host-stored profile.
  template <class Self, class Keys>
  static void DeclareNameKey(Self& self, Keys& keys) {
    keys.String("Name", self.Name, "(leer)");
  }
  /// "Name" and "ProfileID" (a number that is no ID reads as 0).
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    DeclareNameKey(self, keys);
    keys.Int("ProfileID", self.ID, 0, 1, 0x7fffffff);
  }
  /// Writes "Name" and "ProfileID"; the data object writes into sections beginning with
  /// section + ".".
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
  /// Reads "Name" (default "(leer)") and "ProfileID", then the data object.
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override;
  /// Copies name, ID and the data object's settings.
  void Assign(const TLmPersistent& source) override;
  /// Same name (letter case ignored) and, when the profile has data, equal data.
  bool Equals(const TLmProfile& other) const;
};

class TLmProfiles : public TLmObjectList<TLmProfile> {
 public:
  /// Stores the host's current settings into the profile: data-object list into its Data
  /// (ini null, section empty); host-stored list into the given section. True when stored.
  using ProfileStoreEvent =
      std::function<bool(TLmProfile& profile, TCustomIniFile* ini, const std::string& section)>;
  /// Applies a profile's settings; no profile means: apply the default settings.
  using ProfileLoadEvent =
      std::function<void(TLmProfile* profile, TCustomIniFile* ini, const std::string& section)>;

  explicit TLmProfiles(bool ownsObjects = true) : TLmObjectList<TLmProfile>(ownsObjects) {}

  // --- configuration
  bool HasDataObj = false;
  std::string SectionPrefix = "Profile_";
  /// The word used in messages.
  std::string CaptionProfile = "Vorlage";
  /// When false, applying a profile does not call the host and the saved events are silent.
  bool ProfileUseEnabled = true;
  /// Where questions and errors go (none: nothing is asked, names are never asked for).
  IMessages* Messages = nullptr;

  // --- events
  /// Adds the default profiles to the list it is given (the manage dialog's copy, too).
  std::function<void(TLmProfiles& list)> OnAddDefProfiles;
  std::function<void()> OnSavedChanged;
  std::function<void()> OnSavedChangedAlways;
  ProfileStoreEvent OnProfileSave;
  ProfileLoadEvent OnProfileLoad;
  std::function<void(int index)> OnUseProfile;

  // --- state
  int MaxID = 0;
  /// "MaxID" in the section named as the prefix (a number that is no ID reads as 0).
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    keys.Int("MaxID", self.MaxID, 0, 1, 0x7fffffff);
  }
  bool Loaded() const { return FLoaded; }
  /// True while the host's settings match the current profile as far as the list can tell.
  bool Saved() const { return FSaved; }
  void SetSaved(bool saved);

  // --- persistence
  /// Remembers the prefix, reads "MaxID", loads the profiles (data-object list: numbered
  /// sections; host-stored list: every section prefix + integer, in file order), gives IDs to
  /// profiles without one, and adds the default profiles when the list comes out empty.
  void LoadFromIni(TCustomIniFile& ini, std::string_view prefix) override;
  using TLmObjectList<TLmProfile>::LoadFromIni;
  /// Data-object list: "MaxID", then the numbered sections rewritten 1..n.
  void SaveToIni(TCustomIniFile& ini, std::string_view prefix) const override;
  using TLmObjectList<TLmProfile>::SaveToIni;
  /// Opens FileName() and loads with SectionPrefix.
  void LoadFromFile();
  /// Copies the profiles with their data and the file name; from another profile list also
  /// the kind, the prefix, MaxID, captions and OnAddDefProfiles/OnProfileSave.
  void Assign(const TLmObjectList<TLmProfile>& source) override;

  // --- applying
  void ProfileUseByIndex(int index);
  /// The index found, -1 if none (then the default settings are applied).
  int ProfileUseByID(int id);
  int ProfileUseByName(std::string_view name);
  void ProfileUse(const TLmProfile* profile);

  // --- commands
  /// Stores the host's settings into profile `index`; -1 acts as ProfileSaveAs with an asked
  /// name. The profile's index when the host stored them, else -1.
  int ProfileSave(int index);
  /// Saves the host's settings as a new profile; an empty name is asked for. Surrounding
  /// blanks are dropped. The new index, -1 when cancelled or when the name exists already.
  int ProfileSaveAs(std::string name);
  /// Appends a new profile with a new ID after asking the host for the default settings; the
  /// list becomes unsaved. Returns its index.
  int ProfileNew(const std::string& name, bool loadDefValues = true);
  /// False (with a message) when another profile has that name (letter case ignored), false
  /// without one for an empty name. Surrounding blanks are dropped. A host-stored list writes
  /// the new name into the profile's section at once; its settings there stay as they are.
  bool ProfileRename(int index, const std::string& newName);
  /// Removes the profile; a host-stored list also erases its sections in the file.
  void ProfileDelete(int index);
  /// Appends the profile with a new ID unless an equal one exists; true when added.
  bool AddUnique(std::unique_ptr<TLmProfile> profile);
  /// Raises OnAddDefProfiles.
  void AddDefProfiles();
  /// Asks whether to save a changed profile: false for Cancel; Yes saves first.
  bool AskSaveProfile(int index);

  // --- look-ups
  int GetNewID();
  int GetIdByName(std::string_view name) const;
  int IndexOfID(int id) const;
  /// First profile with that name, letter case ignored; -1 if none.
  int IndexOfName(std::string_view name) const;
  /// First profile equal to `profile` (same name ignoring case, equal data); -1 if none.
  int IndexOfProfile(const TLmProfile& profile) const;
  /// Base if no profile has that name, else Base1, Base2, ... the first free one.
  std::string GetUniqueName(const std::string& base) const;

 private:
  std::string ProfileSection(const TLmProfile& profile) const;
  void LoadHostStored(TCustomIniFile& ini);

  bool FLoaded = false;
  bool FSaved = false;
};

}  // namespace lw
