/*
 * Stores named column selections as profiles. TColProfile holds one template's columns and reads
 * and writes them through the column list's own ini methods. TColumnTemplates sets up a
 * data-object profile list: each created item gets a TColProfile, and the built-in templates are
 * added as default profiles. Saving a profile copies the host's currently chosen columns
 * (OnGetChosen) into it, and loading a profile hands its columns to OnApply. The host sets
 * OnGetChosen and OnApply; without OnGetChosen a saved template is empty, and without OnApply
 * loading changes nothing.
 */
#include "app/ColumnTemplates.h"

namespace lw {

// The list is cleared first, so afterwards it holds only the given columns, in the given order.
void TColProfile::SetCols(const std::vector<TFileSelType>& values) {
  Cols.Clear();
  for (TFileSelType v : values) Cols.AddValue(v);
}

std::vector<TFileSelType> TColProfile::Values() const {
  std::vector<TFileSelType> out;
  for (const TFileSel* sel : Cols) out.push_back(sel->Value);
  return out;
}

// Only another TColProfile has columns to copy; any other source goes to the base class's Assign.
void TColProfile::Assign(const TLmPersistent& source) {
  if (const auto* other = dynamic_cast<const TColProfile*>(&source)) {
    Cols.Assign(other->Cols);
    return;
  }
  TLmPersistent::Assign(source);
}

void TColProfile::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  Cols.SaveToIni(ini, section);
}

void TColProfile::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  Cols.LoadFromIni(ini, section);
}

const std::vector<ColumnTemplateDefault>& DefaultColumnTemplates() {
  static const std::vector<ColumnTemplateDefault> defaults = {
      {"Datei-Liste", {fstFileNameExtReal, fstFileSizeBytes}},
      {"Audio-Liste (MP3, usw.)", {fstFileNameExtReal, fstMmDuration}},
      {"Film-Liste", {fstFileNameExtReal, fstMmDuration, fstMmYear, fstAudioBitRate}},
  };
  return defaults;
}

TColumnTemplates::TColumnTemplates(IMessages* messages) {
  FProfiles.HasDataObj = true;
  FProfiles.SectionPrefix = kSectionPrefix;
  FProfiles.Messages = messages;
  // Every created profile gets a TColProfile, which is why AddDefaults and the save and load
  // handlers below cast Data to it without checking.
  FProfiles.OnCreateItem = [](TLmProfile& profile) {
    profile.Data = std::make_unique<TColProfile>();
  };
  FProfiles.OnAddDefProfiles = [](TLmProfiles& list) { AddDefaults(list); };
  FProfiles.OnProfileSave = [this](TLmProfile& profile, TCustomIniFile*, const std::string&) {
    auto& data = static_cast<TColProfile&>(*profile.Data);
    // Saving stores the columns chosen at this moment, not what the profile held before.
    data.SetCols(OnGetChosen ? OnGetChosen() : std::vector<TFileSelType>{});
    return true;
  };
  FProfiles.OnProfileLoad = [this](TLmProfile* profile, TCustomIniFile*, const std::string&) {
    if (!OnApply) return;
    std::vector<TFileSelType> columns;
    // A null profile, or one without data, applies an empty list, which per OnApply removes all
    // columns.
    if (profile && profile->Data) columns = static_cast<TColProfile&>(*profile->Data).Values();
    OnApply(columns);
  };
}

void TColumnTemplates::AddDefaults(TLmProfiles& list) {
  for (const ColumnTemplateDefault& d : DefaultColumnTemplates()) {
    // CreateItem runs OnCreateItem, so Data is already a TColProfile here.
    std::unique_ptr<TLmProfile> profile = list.CreateItem();
    profile->Name = d.Name;
    static_cast<TColProfile&>(*profile->Data).SetCols(d.Columns);
    list.AddUnique(std::move(profile));
  }
}

bool TColumnTemplates::Apply(const std::string& name) {
  // ProfileUseByName gives the index of the applied template; a negative index means no template
  // has that name.
  return FProfiles.ProfileUseByName(name) >= 0;
}

}  // namespace lw
