/*
 * Implements a profile, which writes its keys under a section and its data object under that
 * section plus ".", and a profile list that loads, applies, saves and edits profiles. A
 * data-object list keeps each profile's settings in its Data. A host-stored list opens FileName()
 * as a TLmIni for every file change and passes it, with the profile's section, to OnProfileLoad
 * and OnProfileSave. FSaved records whether the host matches the current profile, and SetSaved
 * turns that into events. New IDs come from GetNewID, which keeps MaxID above every ID in the
 * list.
 */
#include "foundation/LmProfile.h"

#include <algorithm>
#include <charconv>

#include "foundation/NaturalCompare.h"

namespace lw {
namespace {

// Two data objects are equal when they store the same settings.
bool SameData(const TLmPersistent& a, const TLmPersistent& b) {
  // Both objects write under the same prefix into INI objects created with an empty file name, so
  // equal settings give equal text; the result depends on each object writing its keys in a fixed
  // order.
  TLmIni left(""), right("");
  a.SaveToIni(left, "P.");
  b.SaveToIni(right, "P.");
  return left.GetText() == right.GetText();
}

// Names lose surrounding blanks: the settings file would drop them when read back.
std::string TrimName(std::string_view name) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  return std::string(name);
}

std::string ReplaceFirst(std::string text, std::string_view value) {
  // Only the first "%s" is filled, so a text with two placeholders needs two calls, as in
  // AskSaveProfile.
  const auto pos = text.find("%s");
  if (pos != std::string::npos) text.replace(pos, 2, value);
  return text;
}

// The number after `prefix` in a numbered section name (the caller checked the form).
int SectionNumber(std::string_view section, std::size_t prefixLength) {
  std::string_view digits = section.substr(prefixLength);
  // An optional '+' is accepted and every remaining character must be a digit. With prefix
  // "Profile_", "Profile_12" gives 12 and "Profile_+7" gives 7, while "Profile_-3" or a number
  // beyond the int range gives 0.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
  return value > 0x7fffffff || value < 0 ? 0 : static_cast<int>(value);
}

}  // namespace

// ---------------------------------------------------------------------------- TLmProfile

void TLmProfile::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  SaveKeys(*this, ini, section);
  if (Data) Data->SaveToIni(ini, section + ".");
}

void TLmProfile::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  LoadKeys(*this, ini, section);
  if (Data) Data->LoadFromIni(ini, section + ".");
}

void TLmProfile::Assign(const TLmPersistent& source) {
  const auto* other = dynamic_cast<const TLmProfile*>(&source);
  if (!other) {
    TLmPersistent::Assign(source);
    return;
  }
  Name = other->Name;
  ID = other->ID;
  // Data is copied only when both profiles have a data object; otherwise only the name and ID
  // change.
  if (Data && other->Data) Data->Assign(*other->Data);
}

bool TLmProfile::Equals(const TLmProfile& other) const {
  if (!SameText(Name, other.Name)) return false;
  if (!Data) return true;
  return other.Data && SameData(*Data, *other.Data);
}

// --------------------------------------------------------------------------- TLmProfiles

void TLmProfiles::SetSaved(bool saved) {
  const bool changed = saved != FSaved;
  // FSaved changes even when ProfileUseEnabled is false; in that case only the events are held
  // back. OnSavedChanged fires only on a real change, OnSavedChangedAlways on every call.
  FSaved = saved;
  if (!ProfileUseEnabled) return;
  if (changed && OnSavedChanged) OnSavedChanged();
  if (OnSavedChangedAlways) OnSavedChangedAlways();
}

std::string TLmProfiles::ProfileSection(const TLmProfile& profile) const {
  return SectionPrefix + std::to_string(profile.ID);
}

void TLmProfiles::LoadFromIni(TCustomIniFile& ini, std::string_view prefix) {
  // The prefix is stored first because LoadHostStored, ProfileSection and GetNewID all build
  // section names from SectionPrefix.
  SectionPrefix = std::string(prefix);
  LoadKeys(*this, ini, SectionPrefix);
  if (HasDataObj)
    TLmObjectList<TLmProfile>::LoadFromIni(ini, prefix);
  else
    LoadHostStored(ini);
  // IDs are given only after every profile has been read, so GetNewID sees all loaded IDs and
  // places each new one above them.
  for (TLmProfile* profile : *this)
    if (profile->ID <= 0) profile->ID = GetNewID();
  FLoaded = true;
  // Default profiles are added only when loading produced none, and only after FLoaded is set.
  if (Empty() && OnAddDefProfiles) OnAddDefProfiles(*this);
}

void TLmProfiles::LoadHostStored(TCustomIniFile& ini) {
  Clear();
  for (const std::string& section : ini.ReadSections()) {
    if (!detail::IsNumberedSection(section, SectionPrefix)) continue;
    std::unique_ptr<TLmProfile> profile = CreateItem();
    IniKeyReader keys(ini, section);
    TLmProfile::DeclareNameKey(*profile, keys);
    // The ID comes from the section name, not from a key; a number that cannot be read gives 0,
    // and LoadFromIni then gives that profile a new ID.
    profile->ID = SectionNumber(section, SectionPrefix.size());
    Add(std::move(profile));
  }
}

void TLmProfiles::SaveToIni(TCustomIniFile& ini, std::string_view prefix) const {
  SaveKeys(*this, ini, std::string(prefix));
  TLmObjectList<TLmProfile>::SaveToIni(ini, prefix);
}

void TLmProfiles::LoadFromFile() {
  TLmIni ini(FileName(), Messages);
  LoadFromIni(ini, SectionPrefix);
}

void TLmProfiles::Assign(const TLmObjectList<TLmProfile>& source) {
  if (&source == this) return;
  // The settings below come only from another TLmProfiles; the items themselves are copied by the
  // base Assign for any source.
  if (const auto* other = dynamic_cast<const TLmProfiles*>(&source)) {
    HasDataObj = other->HasDataObj;
    SectionPrefix = other->SectionPrefix;
    CaptionProfile = other->CaptionProfile;
    Messages = other->Messages;
    OnAddDefProfiles = other->OnAddDefProfiles;
    OnProfileSave = other->OnProfileSave;
    MaxID = other->MaxID;
    FLoaded = other->FLoaded;
  }
  TLmObjectList<TLmProfile>::Assign(source);
}

// ------------------------------------------------------------------------------ applying

void TLmProfiles::ProfileUseByIndex(int index) {
  // An index outside the list means no profile, and the host is asked to apply its default
  // settings.
  TLmProfile* profile = index >= 0 && index < Count() ? Items(index) : nullptr;
  if (ProfileUseEnabled && OnProfileLoad) {
    if (HasDataObj) {
      OnProfileLoad(profile, nullptr, "");
    } else {
      TLmIni ini(FileName(), Messages);
      // A host-stored list opens its file so the host can read the profile's own section; with no
      // profile the section is empty.
      OnProfileLoad(profile, &ini, profile ? ProfileSection(*profile) : "");
    }
  }
  // The list counts as saved after applying, since the host now holds the applied settings.
  SetSaved(true);
  if (OnUseProfile) OnUseProfile(profile ? index : -1);
}

int TLmProfiles::ProfileUseByID(int id) {
  const int index = IndexOfID(id);
  ProfileUseByIndex(index);
  return index;
}

int TLmProfiles::ProfileUseByName(std::string_view name) {
  const int index = IndexOfName(name);
  ProfileUseByIndex(index);
  return index;
}

void TLmProfiles::ProfileUse(const TLmProfile* profile) { ProfileUseByIndex(IndexOf(profile)); }

// ------------------------------------------------------------------------------ commands

int TLmProfiles::ProfileSave(int index) {
  // An index outside the list saves a new profile under a name that is asked for.
  if (index < 0 || index >= Count()) return ProfileSaveAs("");
  TLmProfile& profile = *Items(index);
  int result = -1;
  if (HasDataObj) {
    if (OnProfileSave && OnProfileSave(profile, nullptr, "")) result = index;
  } else {
    TLmIni ini(FileName(), Messages);
    const std::string section = ProfileSection(profile);
    IniKeyWriter keys(ini, section);
    TLmProfile::DeclareNameKey(profile, keys);
    if (OnProfileSave && OnProfileSave(profile, &ini, section)) result = index;
  }
  SetSaved(true);
  return result;
}

int TLmProfiles::ProfileSaveAs(std::string name) {
  if (name.empty()) {
    if (!Messages) return -1;
    const std::string caption = ReplaceFirst("%s speichern unter", CaptionProfile);
    const auto answer = Messages->InputBox(caption, "Name:", GetUniqueName("Neu"));
    if (!answer) return -1;
    name = *answer;
  }
  name = TrimName(name);
  if (name.empty()) return -1;
  if (IndexOfName(name) >= 0) {
    if (Messages)
      Messages->Error(ReplaceFirst(
          "Der Name \"%s\" existiert bereits. Bitte wählen Sie einen eindeutigen Namen.", name));
    return -1;
  }
  std::unique_ptr<TLmProfile> profile = CreateItem();
  profile->Name = name;
  profile->ID = GetNewID();
  // The profile is added before ProfileSave so that ProfileSave has a valid index for storing the
  // host's settings into it.
  const int index = Add(std::move(profile));
  ProfileSave(index);
  SetSaved(true);
  if (OnUseProfile) OnUseProfile(index);
  return index;
}

int TLmProfiles::ProfileNew(const std::string& name, bool loadDefValues) {
  std::unique_ptr<TLmProfile> profile = CreateItem();
  profile->Name = name;
  profile->ID = GetNewID();
  // With no profile given, OnProfileLoad applies default settings to the host; the new profile
  // itself receives no settings here.
  if (loadDefValues && OnProfileLoad) {
    if (HasDataObj) {
      OnProfileLoad(nullptr, nullptr, "");
    } else {
      TLmIni ini(FileName(), Messages);
      OnProfileLoad(nullptr, &ini, "");
    }
  }
  const int index = Add(std::move(profile));
  // The host's settings are now stored in no profile, so the list becomes unsaved.
  SetSaved(false);
  return index;
}

bool TLmProfiles::ProfileRename(int index, const std::string& name) {
  if (index < 0 || index >= Count()) return false;
  const std::string newName = TrimName(name);
  if (newName.empty()) return false;
  const int other = IndexOfName(newName);
  // Finding the renamed profile itself is allowed, so "abc" can become "ABC".
  if (other >= 0 && other != index) {
    if (Messages)
      Messages->Error(ReplaceFirst("Umbennen nicht möglich. Der Name \"%s\" existiert bereits. "
                                   "Bitte wählen Sie einen eindeutigen Namen.",
                                   newName));
    return false;
  }
  Items(index)->Name = newName;
  // A host-stored profile takes its new name in the file at once. Only the name: the host's
  // current settings belong to the current profile, not necessarily to the renamed one.
  if (!HasDataObj && !FileName().empty()) {
    TLmIni ini(FileName(), Messages);
    IniKeyWriter keys(ini, ProfileSection(*Items(index)));
    TLmProfile::DeclareNameKey(*Items(index), keys);
  }
  return true;
}

void TLmProfiles::ProfileDelete(int index) {
  if (index < 0 || index >= Count()) return;
  if (!HasDataObj && !FileName().empty()) {
    TLmIni ini(FileName(), Messages);
    const std::string section = ProfileSection(*Items(index));
    // The trailing dot keeps other profiles out: for "Profile_3", the sections "Profile_3" and
    // "profile_3.Grid" are erased, while "Profile_31" stays.
    const std::string subPrefix = FoldCase(section + ".");
    const std::vector<std::string> sections = ini.ReadSections();
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
      if (SameText(*it, section) || FoldCase(*it).starts_with(subPrefix)) ini.EraseSection(*it);
  }
  Delete(index);
  SetSaved(false);
}

bool TLmProfiles::AddUnique(std::unique_ptr<TLmProfile> profile) {
  // Equal means the same name with case ignored and, when the profile has data, equal data; the
  // incoming ID is replaced by a new one.
  if (!profile || IndexOfProfile(*profile) >= 0) return false;
  profile->ID = GetNewID();
  Add(std::move(profile));
  return true;
}

void TLmProfiles::AddDefProfiles() {
  if (OnAddDefProfiles) OnAddDefProfiles(*this);
}

bool TLmProfiles::AskSaveProfile(int index) {
  if (Saved() || !Messages) return true;
  const std::string name = index >= 0 && index < Count() ? Items(index)->Name : "unbenannt";
  std::string text = ReplaceFirst("%s \"%s\" wurde geändert. Änderungen speichern?", CaptionProfile);
  text = ReplaceFirst(text, name);
  const MsgResult answer = Messages->Show(MsgKind::Warning, text, mbYes | mbNo | mbCancel, mbYes);
  if (answer == mbCancel) return false;
  // Yes saves first and No goes on without saving; both return true so the caller may proceed.
  if (answer == mbYes) ProfileSave(index);
  return true;
}

// ------------------------------------------------------------------------------ look-ups

int TLmProfiles::GetNewID() {
  int highest = MaxID;
  // The new ID lies above MaxID and every current ID: MaxID 4 with IDs 2 and 7 gives 8, and 8
  // becomes the new MaxID.
  for (const TLmProfile* profile : *this) highest = std::max(highest, profile->ID);
  MaxID = highest + 1;
  // A host-stored list writes MaxID to its file at once, so the next load starts from it.
  if (!HasDataObj && !FileName().empty()) {
    TLmIni ini(FileName(), Messages);
    ini.WriteInteger(SectionPrefix, "MaxID", MaxID);
  }
  return MaxID;
}

int TLmProfiles::GetIdByName(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? -1 : Items(index)->ID;
}

int TLmProfiles::IndexOfID(int id) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->ID == id) return i;
  return -1;
}

int TLmProfiles::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Items(i)->Name, name)) return i;
  return -1;
}

int TLmProfiles::IndexOfProfile(const TLmProfile& profile) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Equals(profile)) return i;
  return -1;
}

std::string TLmProfiles::GetUniqueName(const std::string& base) const {
  if (IndexOfName(base) < 0) return base;
  // The loop ends because the list holds finitely many names; with "Neu" and "neu1" taken, "Neu2"
  // is returned.
  for (int n = 1;; ++n) {
    std::string candidate = base + std::to_string(n);
    if (IndexOfName(candidate) < 0) return candidate;
  }
}

}  // namespace lw
