/*
 * TLmProfileMgr takes over a host-owned profile list's OnUseProfile callback, keeps the index of
 * the current profile, and turns the list into popup-menu entries and box names.
 * ProfileManageModel works on a copy of that list: the window passes its selection in through
 * SetSelection, and each command changes the copy after asking through the list's IMessages when
 * one is set. Accept writes the copy back into the host's list, chooses the current profile again
 * and raises the host's refill callback. The manager must outlive any model built on it, and its
 * destructor puts the list's previous callback back.
 */
#include "foundation/LmProfileMgr.h"

#include <algorithm>

namespace lw {
namespace {

// Only the first "%s" is replaced; a text without one comes back unchanged. For example, "%s
// umbenennen" with "Vorlage" gives "Vorlage umbenennen".
std::string ReplaceFirst(std::string text, std::string_view value) {
  const auto pos = text.find("%s");
  if (pos != std::string::npos) text.replace(pos, 2, value);
  return text;
}

}  // namespace

// -------------------------------------------------------------------------- TLmProfileMgr

TLmProfileMgr::TLmProfileMgr(TLmProfiles& profiles)
    : FProfiles(profiles), FFormerOnUse(profiles.OnUseProfile) {
  // The lambda captures this, which is why copying is deleted. The handler that was installed
  // before runs first, and then the used index becomes current.
  FProfiles.OnUseProfile = [this](int index) {
    if (FFormerOnUse) FFormerOnUse(index);
    SetItemIndex(index);
  };
}

// Restores the chained handler so the list no longer calls into this destroyed object.
TLmProfileMgr::~TLmProfileMgr() { FProfiles.OnUseProfile = FFormerOnUse; }

void TLmProfileMgr::SetItemIndex(int index) {
  // An index outside the list falls to -1; for example, 5 in a list of 3 gives -1. OnEnableActions
  // is raised even when the index did not change.
  FItemIndex = index >= 0 && index < FProfiles.Count() ? index : -1;
  if (OnEnableActions) OnEnableActions();
}

int TLmProfileMgr::GetProfileID() const {
  // Checked again because the list can shrink without SetItemIndex being called.
  return FItemIndex >= 0 && FItemIndex < FProfiles.Count() ? FProfiles[FItemIndex]->ID : -1;
}

void TLmProfileMgr::AfterLoad(bool selectNoItem) {
  // A reload that leaves fewer entries than the old index makes that index invalid, so it is
  // cleared.
  if (selectNoItem || FItemIndex >= FProfiles.Count()) FItemIndex = -1;
  if (OnRefill) OnRefill();
  if (OnEnableActions) OnEnableActions();
}

std::vector<ProfileMenuItem> TLmProfileMgr::MenuItems() const {
  std::vector<ProfileMenuItem> items;
  // The Manage and separator entries carry -1, so only profile entries map to a list index.
  items.push_back({ProfileMenuItem::Kind::Manage, kManageCaption, -1, false});
  items.push_back({ProfileMenuItem::Kind::Separator, "", -1, false});
  for (int i = 0; i < FProfiles.Count(); ++i)
    items.push_back({ProfileMenuItem::Kind::Profile, FProfiles[i]->Name, i, i == FItemIndex});
  return items;
}

std::vector<std::string> TLmProfileMgr::BoxItems() const {
  std::vector<std::string> names;
  for (const TLmProfile* profile : FProfiles) names.push_back(profile->Name);
  return names;
}

void TLmProfileMgr::ProfileUseFromMenu(int profileIndex) {
  // Indices outside the list are ignored, including the -1 of the Manage and separator entries.
  if (profileIndex < 0 || profileIndex >= FProfiles.Count()) return;
  FProfiles.ProfileUseByIndex(profileIndex);
}

bool TLmProfileMgr::AskSaveProfile() {
  // The host's caption is copied to the list first, so the list's question uses it.
  FProfiles.CaptionProfile = CaptionProfile;
  return FProfiles.AskSaveProfile(FItemIndex);
}

// --------------------------------------------------------------------- ProfileManageModel

ProfileManageModel::ProfileManageModel(TLmProfileMgr& host)
    : FHost(host), FMessages(host.Profiles().Messages), FCurrentIdBefore(host.GetProfileID()) {
  // Set on the host's list before the copy is assigned from it.
  host.Profiles().CaptionProfile = host.CaptionProfile;
  FCopy.Assign(host.Profiles());
  FCopy.SetSaved(host.Profiles().Saved());
  // Clicking an entry only selects it: the copy applies nothing to the host.
  FCopy.OnProfileLoad = nullptr;
  // Preselects the host's current profile in the dialog.
  if (host.ItemIndex() >= 0) SelectOnly(host.ItemIndex());
}

std::vector<std::string> ProfileManageModel::Names() const {
  std::vector<std::string> names;
  for (const TLmProfile* profile : FCopy) names.push_back(profile->Name);
  return names;
}

void ProfileManageModel::SetSelection(std::vector<int> rows, int current) {
  // Out-of-range rows are dropped, then the rest are sorted and deduplicated. For example, rows
  // {3,1,3,9} with 4 entries and current 9 give the selection {1,3} and current 1.
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [this](int r) { return r < 0 || r >= FCopy.Count(); }),
             rows.end());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  FSelection = std::move(rows);
  if (std::find(FSelection.begin(), FSelection.end(), current) != FSelection.end())
    FCurrent = current;
  else
    FCurrent = FSelection.empty() ? -1 : FSelection.front();
}

void ProfileManageModel::SelectOnly(int row) {
  if (row >= 0 && row < FCopy.Count())
    SetSelection({row}, row);
  else
    SetSelection({}, -1);
}

bool ProfileManageModel::RefuseMultiple() const {
  // Zero or one selected row passes. Two or more rows are refused even when there is no IMessages
  // to show the error.
  if (FSelection.size() <= 1) return false;
  if (FMessages)
    FMessages->Error(ReplaceFirst("Bitte wählen Sie genau einen Eintrag in der Liste \"%s\".",
                                  FHost.CaptionProfilePlural));
  return true;
}

bool ProfileManageModel::Save() {
  const int index = FCopy.ProfileSaveAs(NameField);
  // A negative index means nothing was saved. The saved ID is remembered so Accept can make that
  // profile current.
  if (index < 0) return false;
  FLastSavedId = FCopy[index]->ID;
  SelectOnly(index);
  return true;
}

bool ProfileManageModel::Overwrite() {
  if (RefuseMultiple() || FCurrent < 0) return false;
  // Without an IMessages the entry is overwritten without asking.
  if (FMessages && !FMessages->Ask(ReplaceFirst("Vorlage \"%s\" überschreiben?",
                                                FCopy[FCurrent]->Name),
                                   mbNo))
    return false;
  const int index = FCopy.ProfileSave(FCurrent);
  if (index < 0) return false;
  FLastSavedId = FCopy[index]->ID;
  return true;
}

bool ProfileManageModel::Rename() {
  // Renaming needs an IMessages because the new name comes from its InputBox; an empty optional
  // means no change.
  if (FSelection.empty() || RefuseMultiple() || !FMessages) return false;
  const int index = FSelection.front();
  const auto name = FMessages->InputBox(ReplaceFirst("%s umbenennen", FHost.CaptionProfile),
                                        "Name:", FCopy[index]->Name);
  if (!name) return false;
  return FCopy.ProfileRename(index, *name);
}

bool ProfileManageModel::Delete() {
  std::vector<int> rows = FSelection;
  if (rows.empty() && FCurrent >= 0) rows.push_back(FCurrent);
  if (rows.empty()) return false;
  const std::string question =
      rows.size() == 1 ? "Eintrag \"" + FCopy[rows.front()]->Name + "\" löschen?"
                       : ReplaceFirst("%s Einträge löschen?", std::to_string(rows.size()));
  if (FMessages && !FMessages->Ask(question, mbNo)) return false;
  // Rows are sorted ascending, so deleting from the highest index down keeps the lower indices
  // still pointing at their entries.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) FCopy.ProfileDelete(*it);
  // The old row numbers no longer fit the shortened list.
  SetSelection({}, -1);
  return true;
}

bool ProfileManageModel::AddDefaults() {
  if (!CanAddDefaults()) return false;
  if (FMessages &&
      !FMessages->Ask(ReplaceFirst("Standard-%s einfügen?", FHost.CaptionProfilePlural)))
    return false;
  const int before = FCopy.Count();
  FCopy.AddDefProfiles();
  SetSelection({}, -1);
  // Compares the counts, so a list that already has every default reports no change.
  return FCopy.Count() != before;
}

void ProfileManageModel::Accept() {
  TLmProfiles& host = FHost.Profiles();
  host.Assign(FCopy);
  // Lookups go by ID because the copy's indices can differ from the host's. An ID of zero or below
  // never counts as saved here.
  int current = host.IndexOfID(FLastSavedId);
  if (FLastSavedId > 0 && current >= 0) {
    host.SetSaved(true);
  } else {
    current = host.IndexOfID(FCurrentIdBefore);
    // When the previous current profile is gone, current stays -1 and the list is marked unsaved.
    // When it is found, the saved flag is left as it was.
    if (current < 0) host.SetSaved(false);
  }
  // SetItemIndex raises OnEnableActions before OnRefill.
  FHost.SetItemIndex(current);
  if (FHost.OnRefill) FHost.OnRefill();
}

}  // namespace lw
