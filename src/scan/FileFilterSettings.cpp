#include "scan/FileFilterSettings.h"

#include <algorithm>
#include <cmath>

#include "columns/ColumnText.h"
#include "foundation/NaturalCompare.h"
#include "scan/FindFile.h"

namespace lw {

namespace {

constexpr const char* kMaskSection = "Settings";

std::uint8_t ReadTriState(TCustomIniFile& ini, const std::string& section, const char* key) {
  const std::string v = ini.ReadString(section, key, "?");
  if (v == "1") return asSet;
  if (v == "0") return asNotSet;
  return asIgnore;
}

const char* TriStateText(std::uint8_t state) {
  switch (state) {
    case asSet: return "1";
    case asNotSet: return "0";
    default: return "?";
  }
}

// Settings files come from outside: a value that does not fit its form keeps the default.
template <typename Read, typename T>
auto Safely(Read read, T def) -> decltype(read()) {
  try {
    return read();
  } catch (...) {
    return def;
  }
}

int ClampIndex(std::int64_t value, int count) {
  return value < 0 || value >= count ? 0 : static_cast<int>(value);
}

}  // namespace

// --- groups

void TFileExtItem::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteString(section, "Caption", Caption);
  ini.WriteString(section, "Extensions", Extensions);
  ini.WriteString(section, "ExtensionsExclude", ExtensionsExclude);
}

void TFileExtItem::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  Caption = ini.ReadString(section, "Caption", "");
  Extensions = ini.ReadString(section, "Extensions", "");
  ExtensionsExclude = ini.ReadString(section, "ExtensionsExclude", "");
}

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
  OnSaveItemToIni = [this](int index, bool& save) { save = !Items(index)->System; };
}

void TFileExtList::CreateSystemGroups(const SystemGroupMasks& masks) {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->System) Delete(i);
  Insert(0, std::make_unique<TFileExtItem>("Video-Dateien", masks.Video, "", true));
  Insert(0, std::make_unique<TFileExtItem>("Audio-Dateien", masks.Audio, "", true));
  Insert(0, std::make_unique<TFileExtItem>("Bild-Dateien", masks.Picture, "", true));
  Insert(0, std::make_unique<TFileExtItem>("Alle Dateien", "*.*", "", true));
}

// --- template choice

void TFileMaskChoice::DisplayFileMasks(const TFileExtList& groups, const std::string& actualMask,
                                       const std::string& actualMaskExclude) {
  Entries.clear();
  Entries.push_back({kUserDefined, nullptr});
  for (const TFileExtItem* g : groups)
    if (g->System) Entries.push_back({g->Caption, g});
  std::vector<const TFileExtItem*> user;
  for (const TFileExtItem* g : groups)
    if (!g->System) user.push_back(g);
  std::stable_sort(user.begin(), user.end(), [](const TFileExtItem* a, const TFileExtItem* b) {
    return CompareText(a->Caption, b->Caption) < 0;
  });
  for (const TFileExtItem* g : user) Entries.push_back({g->Caption, g});

  Selected = 0;
  for (std::size_t i = 1; i < Entries.size(); ++i) {
    const TFileExtItem* g = Entries[i].Group;
    if (SameText(g->Extensions, actualMask) && SameText(g->ExtensionsExclude, actualMaskExclude)) {
      Selected = static_cast<int>(i);
      break;
    }
  }
  if (Selected == 0) {
    UserFileMask = actualMask;
    UserFileMaskExclude = actualMaskExclude;
  }
  Choose(Selected);
}

void TFileMaskChoice::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(Entries.size())) return;
  Selected = index;
  if (const TFileExtItem* g = Entries[static_cast<std::size_t>(index)].Group) {
    IncludeField = g->Extensions;
    ExcludeField = g->ExtensionsExclude;
  } else {
    IncludeField = UserFileMask;
    ExcludeField = UserFileMaskExclude;
  }
}

void TFileMaskChoice::IncludeTyped(const std::string& text) {
  IncludeField = text;
  UserFileMask = text;
  Selected = 0;
}

void TFileMaskChoice::ExcludeTyped(const std::string& text) {
  ExcludeField = text;
  UserFileMaskExclude = text;
  Selected = 0;
}

// --- page values

const std::array<const char*, 10> TFileFilterSettings::kAttributeKeys = {
    "ShowAttrArchiv",     "ShowAttrHidden",    "ShowAttrReadOnly",    "ShowAttrSystem",
    "ShowAttrCompressed", "ShowAttrEncrypted", "ShowAttrTemporary",   "ShowAttrOffline",
    "ShowAttrReparsePoint", "ShowAttrSparseFile"};

TFileFilterSettings TFileFilterSettings::Defaults(TDateTime now) {
  TFileFilterSettings s;
  s.FileDateMin = s.FileDateMax = std::floor(now);
  s.FileTimeMin = s.FileTimeMax = now - std::floor(now);
  return s;
}

void TFileFilterSettings::LoadFromIni(TCustomIniFile& ini, const std::string& section, TDateTime now) {
  const TFileFilterSettings d = Defaults(now);
  UserFileMask = ini.ReadString(kMaskSection, "UserFileMask", "*.*");
  UserFileMaskExclude = ini.ReadString(kMaskSection, "UserFileMaskExclude", "");
  FileMask = ini.ReadString(kMaskSection, "FileMask", "*.*");
  FileMaskExclude = ini.ReadString(kMaskSection, "FileMaskExclude", "");
  DateType = ClampIndex(Safely([&] { return ini.ReadInteger(section, "DateType", 0); }, 0), 4);
  FileDatePeriod = Safely([&] { return ini.ReadBool(section, "FileDatePeriod", true); }, true);
  const std::int64_t count = Safely([&] { return ini.ReadInteger(section, "FileDatePeriodValue", 0); }, 0);
  FileDatePeriodValue = count < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(count, 1000000));
  FileDatePeriodType = ClampIndex(Safely([&] { return ini.ReadInteger(section, "FileDatePeriodType", 0); }, 0), 6);
  FileDateMinUse = Safely([&] { return ini.ReadBool(section, "FileDateMinUse", false); }, false);
  FileDateMaxUse = Safely([&] { return ini.ReadBool(section, "FileDateMaxUse", false); }, false);
  FileDateMin = std::floor(Safely([&] { return ini.ReadDate(section, "FileDateMin", d.FileDateMin); }, d.FileDateMin));
  FileDateMax = std::floor(Safely([&] { return ini.ReadDate(section, "FileDateMax", d.FileDateMax); }, d.FileDateMax));
  const TDateTime tmin = Safely([&] { return ini.ReadTime(section, "FileTimeMin", d.FileTimeMin); }, d.FileTimeMin);
  const TDateTime tmax = Safely([&] { return ini.ReadTime(section, "FileTimeMax", d.FileTimeMax); }, d.FileTimeMax);
  FileTimeMin = tmin - std::floor(tmin);
  FileTimeMax = tmax - std::floor(tmax);
  FileSizeMin = Safely([&] { return ini.ReadBool(section, "FileSizeMin", false); }, false);
  FileSizeMax = Safely([&] { return ini.ReadBool(section, "FileSizeMax", false); }, false);
  FileSizeMinValue = ini.ReadString(section, "FileSizeMinValue", "");
  FileSizeMaxValue = ini.ReadString(section, "FileSizeMaxValue", "");
  for (std::size_t i = 0; i < kAttributeKeys.size(); ++i)
    Attributes[i] = ReadTriState(ini, section, kAttributeKeys[i]);
}

void TFileFilterSettings::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteString(kMaskSection, "UserFileMask", UserFileMask);
  ini.WriteString(kMaskSection, "UserFileMaskExclude", UserFileMaskExclude);
  ini.WriteString(kMaskSection, "FileMask", FileMask);
  ini.WriteString(kMaskSection, "FileMaskExclude", FileMaskExclude);
  ini.WriteInteger(section, "DateType", DateType);
  ini.WriteBool(section, "FileDatePeriod", FileDatePeriod);
  ini.WriteInteger(section, "FileDatePeriodValue", FileDatePeriodValue);
  ini.WriteInteger(section, "FileDatePeriodType", FileDatePeriodType);
  ini.WriteBool(section, "FileDateMinUse", FileDateMinUse);
  ini.WriteBool(section, "FileDateMaxUse", FileDateMaxUse);
  ini.WriteDate(section, "FileDateMin", FileDateMin);
  ini.WriteDate(section, "FileDateMax", FileDateMax);
  ini.WriteTime(section, "FileTimeMin", FileTimeMin);
  ini.WriteTime(section, "FileTimeMax", FileTimeMax);
  ini.WriteBool(section, "FileSizeMin", FileSizeMin);
  ini.WriteBool(section, "FileSizeMax", FileSizeMax);
  ini.WriteString(section, "FileSizeMinValue", FileSizeMinValue);
  ini.WriteString(section, "FileSizeMaxValue", FileSizeMaxValue);
  for (std::size_t i = 0; i < kAttributeKeys.size(); ++i)
    ini.WriteString(section, kAttributeKeys[i], TriStateText(Attributes[i]));
}

TFileDateType TFileFilterSettings::DateTypeValue() const {
  switch (DateType) {
    case 1: return ftCreated;
    case 2: return ftModified;
    case 3: return ftLastAccess;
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
  DateType = 0;
  FileSizeMin = FileSizeMax = false;
  Attributes.fill(asIgnore);
  FileMask = "*.*";
  FileMaskExclude.clear();
  return true;
}

bool TFileFilterSettings::Check(IMessages& messages) const {
  if (FileSizeMin && FileSizeMax &&
      TSizeFilter::SizeOrZero(FileSizeMaxValue) < TSizeFilter::SizeOrZero(FileSizeMinValue)) {
    messages.Error("Die Größenangabe unter \"Größe | Größer als\" muss kleiner sein, als die "
                   "Angabe unter \"Größe | Kleiner als\".");
    return false;
  }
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
    ff.FileDateMin = PeriodStart(now, FileDatePeriodValue, static_cast<PeriodUnit>(ClampIndex(FileDatePeriodType, 6)));
    ff.FileDateMinUse = true;
    ff.FileDateMaxUse = false;
  } else {
    ff.FileDateMin = FileDateMin + FileTimeMin;
    ff.FileDateMax = FileDateMax + FileTimeMax;
    ff.FileDateMinUse = FileDateMinUse;
    ff.FileDateMaxUse = FileDateMaxUse;
  }
  ff.FileSizeMinUse = FileSizeMin;
  ff.FileSizeMin = TSizeFilter::SizeOrZero(FileSizeMinValue);
  ff.FileSizeMaxUse = FileSizeMax;
  ff.FileSizeMax = TSizeFilter::SizeOrZero(FileSizeMaxValue);
}

DateGroupEnabling DateGroupState(const TFileFilterSettings& s) {
  DateGroupEnabling e;
  e.PeriodRadios = s.DateType != 0;
  e.PeriodControls = e.PeriodRadios && s.FileDatePeriod;
  e.RangeChecks = e.PeriodRadios && !s.FileDatePeriod;
  e.MinPickers = e.RangeChecks && s.FileDateMinUse;
  e.MaxPickers = e.RangeChecks && s.FileDateMaxUse;
  return e;
}

std::string SizeFieldLabel(std::string_view typed, const FormatSettings& fs) {
  const auto size = TSizeFilter::ParseSize(typed);
  if (!size || *size <= 1024) return "Bytes";
  return "Bytes = " + FormatSizeBiggestUnit(*size, fs);
}

bool SizeFieldTextValid(std::string_view text) {
  if (text.empty()) return true;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return TSizeFilter::ParseSize(text).has_value();
}

}  // namespace lw
