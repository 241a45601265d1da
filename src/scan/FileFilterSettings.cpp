/*
 * Turns the "Dateien" page's values into settings keys, the built-in and user file-type groups,
 * the template choice and the scan engine's criteria. TFileMaskChoice holds a reference to one
 * TFileFilterSettings and writes its four mask fields in place, so the settings must outlive the
 * choice. Its entries point at items of the group list passed to DisplayFileMasks, so
 * DisplayFileMasks must run again after that list changes and before Choose is used. Check is
 * meant to pass before ApplyTo copies the values into a TFindFile.
 */
#include "scan/FileFilterSettings.h"

#include <algorithm>
#include <cmath>

#include "columns/ColumnText.h"
#include "foundation/NaturalCompare.h"
#include "scan/FindFile.h"

namespace lw {

namespace {

// Out-of-range values fall back to 0 rather than to the nearest end, e.g. ClampIndex(7, 6) gives 0
// (Minutes).
int ClampIndex(std::int64_t value, int count) {
  return value < 0 || value >= count ? 0 : static_cast<int>(value);
}

}  // namespace

// --- keys

std::uint8_t TriStateForm::Read(TCustomIniFile& ini, std::string_view section,
                                std::string_view key, std::uint8_t def) const {
  // The default is passed in its stored form so that an absent key reads back as `def`, e.g.
  // asIgnore gives "?" and ends at asIgnore.
  const std::string v =
      ini.ReadString(section, key, def == asSet ? "1" : def == asNotSet ? "0" : "?");
  if (v == "1") return asSet;
  if (v == "0") return asNotSet;
  // Any other text, "?" or "2" included, means no test.
  return asIgnore;
}

void TriStateForm::Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
                         std::uint8_t value) const {
  // asNotSet (2) is stored as "0"; every value other than 1 and 2 is stored as "?".
  ini.WriteString(section, key, value == asSet ? "1" : value == asNotSet ? "0" : "?");
}

// --- groups

void TFileExtItem::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  SaveKeys(*this, ini, section);
}

void TFileExtItem::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  LoadKeys(*this, ini, section);
}

// Copies System too, so a copy of a built-in group stays unsaved; other sources go to the base
// class.
void TFileExtItem::Assign(const TLmPersistent& source) {
  if (const auto* other = dynamic_cast<const TFileExtItem*>(&source)) {
    Caption = other->Caption;
    Extensions = other->Extensions;
    ExtensionsExclude = other->ExtensionsExclude;
    System = other->System;
    return;
  }
  TLmPersistent::Assign(source);
}

TFileExtList::TFileExtList() {
  // Only user groups reach the file; the flag is read from the item at its current index.
  OnSaveItemToIni = [this](int index, bool& save) { save = !Items(index)->System; };
}

void TFileExtList::CreateSystemGroups(const SystemGroupMasks& masks) {
  // Deleting from the back keeps the indices still to be visited valid, and repeated calls never
  // duplicate the built-in groups.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->System) Delete(i);
  // Each insert goes to the front, so inserting in reverse leaves "Alle Dateien", pictures, audio,
  // video at positions 0 to 3.
  Insert(0, std::make_unique<TFileExtItem>("Video-Dateien", masks.Video, "", true));
  Insert(0, std::make_unique<TFileExtItem>("Audio-Dateien", masks.Audio, "", true));
  Insert(0, std::make_unique<TFileExtItem>("Bild-Dateien", masks.Picture, "", true));
  Insert(0, std::make_unique<TFileExtItem>("Alle Dateien", "*.*", "", true));
}

// --- template choice

void TFileMaskChoice::DisplayFileMasks(const TFileExtList& groups, const std::string& actualMask,
                                       const std::string& actualMaskExclude) {
  // Copies first: the arguments may be the very fields that are set here.
  std::string mask = actualMask, exclude = actualMaskExclude;
  FMasks.FileMask = std::move(mask);
  FMasks.FileMaskExclude = std::move(exclude);
  DisplayFileMasks(groups);
}

void TFileMaskChoice::DisplayFileMasks(const TFileExtList& groups) {
  Entries.clear();
  // Entry 0 is always the user-defined one, the only entry with a null Group.
  Entries.push_back({kUserDefined, nullptr});
  for (const TFileExtItem* g : groups)
    if (g->System) Entries.push_back({g->Caption, g});
  std::vector<const TFileExtItem*> user;
  for (const TFileExtItem* g : groups)
    if (!g->System) user.push_back(g);
  // A stable sort keeps user groups whose captions compare equal in their list order.
  std::stable_sort(user.begin(), user.end(), [](const TFileExtItem* a, const TFileExtItem* b) {
    return CompareText(a->Caption, b->Caption) < 0;
  });
  for (const TFileExtItem* g : user) Entries.push_back({g->Caption, g});

  Selected = 0;
  // Starts at 1 because entry 0 has no group to compare; the first match wins, so a system group
  // beats a user group with the same masks.
  for (std::size_t i = 1; i < Entries.size(); ++i) {
    const TFileExtItem* g = Entries[i].Group;
    if (SameText(g->Extensions, FMasks.FileMask) &&
        SameText(g->ExtensionsExclude, FMasks.FileMaskExclude)) {
      Selected = static_cast<int>(i);
      break;
    }
  }
  // Nothing matched: the fields become the remembered user masks, so Choose(0) below writes them
  // back unchanged.
  if (Selected == 0) {
    FMasks.UserFileMask = FMasks.FileMask;
    FMasks.UserFileMaskExclude = FMasks.FileMaskExclude;
  }
  // On a match the fields take the group's lists, which may differ from the old text in letter
  // case.
  Choose(Selected);
}

void TFileMaskChoice::Choose(int index) {
  // An index outside the entries, e.g. -1, changes neither the selection nor the fields.
  if (index < 0 || index >= static_cast<int>(Entries.size())) return;
  Selected = index;
  if (const TFileExtItem* g = Entries[static_cast<std::size_t>(index)].Group) {
    FMasks.FileMask = g->Extensions;
    FMasks.FileMaskExclude = g->ExtensionsExclude;
  } else {
    FMasks.FileMask = FMasks.UserFileMask;
    FMasks.FileMaskExclude = FMasks.UserFileMaskExclude;
  }
}

// Field and remembered mask stay equal, so a later Choose(0) brings the typed text back; the
// groups are not searched for a match.
void TFileMaskChoice::IncludeTyped(const std::string& text) {
  FMasks.FileMask = text;
  FMasks.UserFileMask = text;
  Selected = 0;
}

void TFileMaskChoice::ExcludeTyped(const std::string& text) {
  FMasks.FileMaskExclude = text;
  FMasks.UserFileMaskExclude = text;
  Selected = 0;
}

// --- page values

const std::array<const char*, 10> TFileFilterSettings::kAttributeKeys = {
    "ShowAttrArchiv",     "ShowAttrHidden",    "ShowAttrReadOnly",    "ShowAttrSystem",
    "ShowAttrCompressed", "ShowAttrEncrypted", "ShowAttrTemporary",   "ShowAttrOffline",
    "ShowAttrReparsePoint", "ShowAttrSparseFile"};

TFileFilterSettings TFileFilterSettings::Defaults(TDateTime now) {
  TFileFilterSettings s;
  // The constructor has already reset with 0; this run moves the date and time defaults to `now`.
  s.Reset(now);
  return s;
}

void TFileFilterSettings::Reset(TDateTime now) {
  KeyDefaults keys;
  DeclareMaskKeys(*this, keys);
  DeclareKeys(*this, keys, now);
}

void TFileFilterSettings::LoadFromIni(TCustomIniFile& ini, const std::string& section,
                                      TDateTime now) {
  // The four mask keys come from "Settings" whatever `section` is; the rest come from `section`.
  IniKeyReader keys(ini, section);
  keys.InSection(kFileMaskSection, [&] { DeclareMaskKeys(*this, keys); });
  DeclareKeys(*this, keys, now);
}

void TFileFilterSettings::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  IniKeyWriter keys(ini, section);
  keys.InSection(kFileMaskSection, [&] { DeclareMaskKeys(*this, keys); });
  // `now` only feeds the date and time defaults in DeclareKeys, so writing passes 0.
  DeclareKeys(*this, keys, 0);
}

TFileDateType TFileFilterSettings::DateTypeValue() const {
  switch (DateType) {
    case 1: return ftCreated;
    case 2: return ftModified;
    case 3: return ftLastAccess;
    // Index 0 and any value outside 1 to 3 give ftUnknown, which turns the date test off.
    default: return ftUnknown;
  }
}

bool TFileFilterSettings::AttributesFiltered() const {
  return std::any_of(Attributes.begin(), Attributes.end(), [](std::uint8_t a) { return a != asIgnore; });
}

bool TFileFilterSettings::ShowAllFiles(IMessages& messages) {
  if (!messages.Ask("Alle Einstellungen dieser Seite zurücksetzen damit in der Ausgabe alle "
                    "Dateien angezeigt werden?"))
    return false;
  // Only the switches are reset; the typed sizes, dates and user masks stay for the next time they
  // are ticked.
  DateType = 0;
  FileSizeMin = FileSizeMax = false;
  Attributes.fill(asIgnore);
  FileMask = "*.*";
  FileMaskExclude.clear();
  return true;
}

bool TFileFilterSettings::Check(IMessages& messages) const {
  // Invalid texts count as 0: min "500" with max "abc" compares 0 < 500 and fails.
  if (FileSizeMin && FileSizeMax &&
      TSizeFilter::SizeOrZero(FileSizeMaxValue) < TSizeFilter::SizeOrZero(FileSizeMinValue)) {
    messages.Error("Die Größenangabe unter \"Größe | Größer als\" muss kleiner sein, als die "
                   "Angabe unter \"Größe | Kleiner als\".");
    return false;
  }
  // Only the "Zeitraum" mode has two bounds; date and time parts are added before comparing, and
  // equal values pass.
  if (!FileDatePeriod && FileDateMinUse && FileDateMaxUse &&
      FileDateMin + FileTimeMin > FileDateMax + FileTimeMax) {
    messages.Error("Die Datums- und Zeitangabe unter \"Datum | Größer als\" muss kleiner sein, "
                   "als die Angabe unter \"Datum | Kleiner als\".");
    return false;
  }
  return true;
}

void TFileFilterSettings::ApplyTo(TFindFile& ff, TDateTime now) const {
  ff.FileMask = FileMask;
  ff.FileMaskExclude = FileMaskExclude;
  // Attributes follows the settings key order, not TAttrFilter's index order, so each attribute is
  // assigned by name.
  ff.AttrArchive = Attributes[0];
  ff.AttrHidden = Attributes[1];
  ff.AttrReadOnly = Attributes[2];
  ff.AttrSystem = Attributes[3];
  ff.AttrCompressed = Attributes[4];
  ff.AttrEncrypted = Attributes[5];
  ff.AttrTemporary = Attributes[6];
  ff.AttrOffline = Attributes[7];
  ff.AttrReparsePoint = Attributes[8];
  ff.AttrSparseFile = Attributes[9];
  ff.FileDateType = DateTypeValue();
  if (FileDatePeriod) {
    // Only a lower bound: with value 3, unit 2 (Days) and now 45000.75, the minimum is 44997.0 and
    // the upper bound is off.
    ff.FileDateMin = PeriodStart(now, FileDatePeriodValue, static_cast<PeriodUnit>(ClampIndex(FileDatePeriodType, 6)));
    ff.FileDateMinUse = true;
    ff.FileDateMaxUse = false;
  } else {
    // The whole-day part plus the fraction, e.g. 45000 + 0.5 is noon of that day.
    ff.FileDateMin = FileDateMin + FileTimeMin;
    ff.FileDateMax = FileDateMax + FileTimeMax;
    ff.FileDateMinUse = FileDateMinUse;
    ff.FileDateMaxUse = FileDateMaxUse;
  }
  ff.FileSizeMinUse = FileSizeMin;
  // A ticked field with invalid text still sends its use flag, with 0 as the bound.
  ff.FileSizeMin = TSizeFilter::SizeOrZero(FileSizeMinValue);
  ff.FileSizeMaxUse = FileSizeMax;
  ff.FileSizeMax = TSizeFilter::SizeOrZero(FileSizeMaxValue);
}

DateGroupEnabling DateGroupState(const TFileFilterSettings& s) {
  DateGroupEnabling e;
  // Each level needs the one before: DateType 1, range mode and MinUse give RangeChecks and
  // MinPickers but no PeriodControls.
  e.PeriodRadios = s.DateType != 0;
  e.PeriodControls = e.PeriodRadios && s.FileDatePeriod;
  e.RangeChecks = e.PeriodRadios && !s.FileDatePeriod;
  e.MinPickers = e.RangeChecks && s.FileDateMinUse;
  e.MaxPickers = e.RangeChecks && s.FileDateMaxUse;
  return e;
}

std::string SizeFieldLabel(std::string_view typed, const FormatSettings& fs) {
  const auto size = TSizeFilter::ParseSize(typed);
  // "1024" gives plain "Bytes" and "1025" adds the size in its largest unit.
  if (!size || *size <= 1024) return "Bytes";
  return "Bytes = " + FormatSizeBiggestUnit(*size, fs);
}

bool SizeFieldTextValid(std::string_view text) {
  if (text.empty()) return true;
  // Blanks are rejected here although ParseSize would trim them; the parse then rejects counts
  // beyond 64 bits.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return TSizeFilter::ParseSize(text).has_value();
}

}  // namespace lw
