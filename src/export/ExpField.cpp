/*
 * Implements the export field model: a field's value list, the base field's content-type
 * consequences, its persistence and copying, and the export field list. SetContentType derives
 * alignment, number format and, for ctBool, a value list. LoadFromIni calls it first and then lets
 * stored values override what it derived. Assign copies down the class chain, base part first.
 * Every field entering a TExpFieldList, whether added, inserted, copied or loaded, passes through
 * CorrectWith, so widths in the list are never left at zero.
 */
#include "export/ExpField.h"

#include <algorithm>
#include <cmath>

#include "foundation/IniFile.h"
#include "foundation/NaturalCompare.h"

namespace lw {

namespace {

std::int32_t RoundHalfAway(double value) {
  // std::lround rounds halves away from zero. Example: 2.5 gives 3, and -2.5 gives -3.
  return static_cast<std::int32_t>(std::lround(value));
}

std::int32_t ReadInt32(TCustomIniFile& ini, const std::string& section, std::string_view key,
                       std::int32_t def) {
  const std::int64_t value = ini.ReadInteger(section, key, def);
  // A stored value outside the 32-bit range gives the default rather than a truncated number.
  // Example: 4294967296 gives def.
  if (value < INT32_MIN || value > INT32_MAX) return def;
  return static_cast<std::int32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------- TPossibleValues

void TPossibleValues::Add(const std::string& rawValue, const std::string& caption) {
  // A duplicate raw value only replaces the caption, keeping the entry's position and Count.
  for (auto& value : FValues)
    if (value.RawValue == rawValue) {
      value.Caption = caption;
      return;
    }
  // After Clear, the next value added becomes the default again.
  if (FValues.empty()) FDefaultRawValue = rawValue;
  FValues.push_back({0, caption, rawValue});
}

void TPossibleValues::Clear() {
  FValues.clear();
  FDefaultRawValue.clear();
}

const TPossibleValue* TPossibleValues::Find(std::string_view rawValue) const {
  for (const auto& value : FValues)
    if (value.RawValue == rawValue) return &value;
  return nullptr;
}

// ---------------------------------------------------------------- TLmBaseField

void TLmBaseField::SetContentType(TContentType type) {
  FContentType = type;
  // The mask is cleared so that a former nfUser mask does not outlive the new number format.
  Alignment = ContentTypeToAlignment(type);
  FExcelNumFmtMask.clear();
  FExcelNumFmt = ContentTypeToExcelNumFmt(type);
  // Because Add only renames an existing raw value, setting ctBool twice adds no duplicates. Other
  // types leave an existing value list as it is.
  if (type == ctBool) {
    PossibleValues.ContentType = ctBool;
    PossibleValues.Add("true", "Ja");
    PossibleValues.Add("false", "Nein");
  }
}

void TLmBaseField::SetExcelNumFmtMask(const std::string& mask) {
  FExcelNumFmtMask = mask;
  // An empty mask leaves the number format untouched.
  if (!mask.empty()) FExcelNumFmt = nfUser;
}

std::string TLmBaseField::GetId() const {
  // Example: prefix "Adr" and name "Ort" give "Adr.Ort". If both are empty, the result is empty.
  if (IdPrefix.empty()) return Name;
  if (Name.empty()) return IdPrefix;
  return IdPrefix + "." + Name;
}

TContentType TLmBaseField::GetContentTypeUsed() const {
  return PossibleValues.Empty() ? FContentType : ctString;
}

void TLmBaseField::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteString(section, "Name", Name);
  ini.WriteString(section, "Caption", Caption);
  ini.WriteString(section, "IdPrefix", IdPrefix);
  // Enumerations are stored as identifiers, not numbers.
  ini.WriteString(section, "ContentType", ContentTypeName(FContentType));
  ini.WriteString(section, "Alignment", AlignmentToStr(Alignment));
  ini.WriteString(section, "ExcelNumFmt", ExcelNumFmtToStr(FExcelNumFmt));
  ini.WriteString(section, "ExcelNumFmtMask", FExcelNumFmtMask);
  ini.WriteInteger(section, "StorageIdx", StorageIdx);
}

void TLmBaseField::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  // The current values serve as defaults, so a missing key keeps what the field already had.
  Name = ini.ReadString(section, "Name", Name);
  Caption = ini.ReadString(section, "Caption", Caption);
  IdPrefix = ini.ReadString(section, "IdPrefix", IdPrefix);
  // The setter fills alignment, number format and value list; stored values then win.
  const auto type = ContentTypeFromName(ini.ReadString(section, "ContentType", ""));
  // An unknown or missing type name re-applies the current type. That still resets alignment,
  // number format and mask before the stored values are read below.
  SetContentType(type.value_or(FContentType));
  Alignment = StrToAlignment(ini.ReadString(section, "Alignment", ""), Alignment);
  FExcelNumFmt = StrToExcelNumFmt(ini.ReadString(section, "ExcelNumFmt", ""), FExcelNumFmt);
  const std::string mask = ini.ReadString(section, "ExcelNumFmtMask", "");
  // A stored mask forces nfUser and so overrides the ExcelNumFmt key just read.
  if (!mask.empty()) SetExcelNumFmtMask(mask);
  StorageIdx = ReadInt32(ini, section, "StorageIdx", StorageIdx);
}

void TLmBaseField::Assign(const TLmPersistent& source) {
  const auto* from = dynamic_cast<const TLmBaseField*>(&source);
  if (!from) {
    TLmPersistent::Assign(source);  // throws for a foreign class
    return;
  }
  // Self-assignment copies nothing.
  if (from == this) return;
  Name = from->Name;
  // An empty caption is copied as Name, so the copy holds a non-empty Caption whenever Name is
  // set.
  Caption = from->GetCaption();
  // Written directly rather than through SetContentType, so alignment, number format and value
  // list come from the source instead of being derived again.
  FContentType = from->FContentType;
  IdPrefix = from->IdPrefix;
  StorageIdx = from->StorageIdx;
  PossibleValues = from->PossibleValues;
  Alignment = from->Alignment;
  FExcelNumFmt = from->FExcelNumFmt;
  FExcelNumFmtMask = from->FExcelNumFmtMask;
  DefCompareOp = from->DefCompareOp;
}

void TLmField::Assign(const TLmPersistent& source) {
  TLmBaseField::Assign(source);
  // A source that is a base field but not a data-entry field gets only the base part copied.
  if (const auto* from = dynamic_cast<const TLmField*>(&source); from && from != this) {
    Length = from->Length;
    MinValue = from->MinValue;
    MaxValue = from->MaxValue;
    Info = from->Info;
    DefaultValue = from->DefaultValue;
  }
}

// ---------------------------------------------------------------- TExpField

TExpField::TExpField() : FSubFields(std::make_unique<TExpFieldList>()) {}
TExpField::~TExpField() = default;

void TExpField::CorrectWith() {
  // Millimetres are settled first so that characters can be derived from them. Example: 20 chars
  // gives 38 mm; with no widths at all, 50 mm and then 45 chars.
  if (WidthInMM == 0) WidthInMM = WidthInChars != 0 ? RoundHalfAway(WidthInChars * 1.9) : 50;
  // Example: 38 mm gives 34.2, which rounds to 34 chars.
  if (WidthInChars == 0) WidthInChars = RoundHalfAway(WidthInMM * 0.9);
  // The clamp comes after the character width is derived. Example: 3 mm gives 3 chars (2.7
  // rounded) and then a 5 mm width.
  if (WidthInMM < 5) WidthInMM = 5;
}

void TExpField::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  TLmBaseField::SaveToIni(ini, section);
  ini.WriteBool(section, "Selected", Selected);
  ini.WriteInteger(section, "Index", Index);
  ini.WriteInteger(section, "WidthInChars", WidthInChars);
  ini.WriteInteger(section, "WidthInMM", WidthInMM);
  ini.WriteInteger(section, "MinWidth", MinWidth);
  ini.WriteInteger(section, "MaxWidth", MaxWidth);
  ini.WriteBool(section, "HasImage", HasImage);
  ini.WriteString(section, "ColType", ColTypeToStr(ColType));
  ini.WriteInteger(section, "ColCollectionID", ColCollectionID);
  // Sub-fields are stored in their own sections below this field's section, so nesting repeats the
  // suffix.
  FSubFields->SaveToIni(ini, section + ".SubField");
}

void TExpField::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  TLmBaseField::LoadFromIni(ini, section);
  Selected = ini.ReadBool(section, "Selected", Selected);
  Index = ReadInt32(ini, section, "Index", Index);
  WidthInChars = ReadInt32(ini, section, "WidthInChars", WidthInChars);
  WidthInMM = ReadInt32(ini, section, "WidthInMM", WidthInMM);
  MinWidth = ReadInt32(ini, section, "MinWidth", MinWidth);
  MaxWidth = ReadInt32(ini, section, "MaxWidth", MaxWidth);
  HasImage = ini.ReadBool(section, "HasImage", HasImage);
  ColType = StrToColType(ini.ReadString(section, "ColType", ""), ColType);
  ColCollectionID = ReadInt32(ini, section, "ColCollectionID", ColCollectionID);
  // This goes through the list override, so loaded sub-fields get their widths corrected too.
  FSubFields->LoadFromIni(ini, section + ".SubField");
}

void TExpField::Assign(const TLmPersistent& source) {
  TLmBaseField::Assign(source);
  const auto* from = dynamic_cast<const TExpField*>(&source);
  // From a base field that is no export field, only the base part has been copied.
  if (!from || from == this) return;
  WidthInChars = from->WidthInChars;
  WidthInMM = from->WidthInMM;
  CalcedWidthInMM = from->CalcedWidthInMM;
  Selected = from->Selected;
  Index = from->Index;
  // The report links are copied as plain pointers; neither field owns them.
  TagObject = from->TagObject;
  TagObject2 = from->TagObject2;
  OriginalLeft = from->OriginalLeft;
  OriginalWidth = from->OriginalWidth;
  HasImage = from->HasImage;
  MinWidth = from->MinWidth;
  MaxWidth = from->MaxWidth;
  ColType = from->ColType;
  ColCollectionID = from->ColCollectionID;
  // This binds to the export-list overload of Assign, so the sub-fields are copied deeply rather
  // than shared.
  FSubFields->Assign(*from->FSubFields);
}

// ---------------------------------------------------------------- TExpFieldList

int TExpFieldList::Add(std::unique_ptr<TExpField> field) {
  // Widths are corrected before ownership passes to the list.
  field->CorrectWith();
  return TLmObjectList<TExpField>::Add(std::move(field));
}

void TExpFieldList::Insert(int index, std::unique_ptr<TExpField> field) {
  field->CorrectWith();
  TLmObjectList<TExpField>::Insert(index, std::move(field));
}

void TExpFieldList::Assign(const TLmObjectList<TExpField>& source) {
  // Without this check, Clear would also empty the source.
  if (&source == this) return;
  Clear();
  SetFileName(source.FileName());
  OnCreateItem = source.OnCreateItem;
  for (const TExpField* from : source) {
    auto field = std::make_unique<TExpField>();
    // The hook runs before Assign, so copied members override whatever it sets.
    if (OnCreateItem) OnCreateItem(*field);
    field->Assign(*from);
    Add(std::move(field));
  }
}

void TExpFieldList::Assign(const TLmFieldList& source) {
  Clear();
  for (const TLmField* from : source) {
    auto field = std::make_unique<TExpField>();
    field->Assign(*from);
    // Alignment is derived again from the content type, replacing the alignment taken from the
    // data-entry field.
    field->Alignment = ContentTypeToAlignment(field->ContentType());
    Add(std::move(field));
  }
}

void TExpFieldList::AddList(const TLmFieldList& list, const std::string& namePrefix,
                            const std::string& addToCaption) {
  for (const TLmField* from : list) {
    auto field = std::make_unique<TExpField>();
    field->Assign(*from);
    field->Alignment = ContentTypeToAlignment(field->ContentType());
    field->IdPrefix = namePrefix;
    // GetCaption is used so that a field without a caption gets Name plus the suffix.
    if (!addToCaption.empty()) field->Caption = field->GetCaption() + " " + addToCaption;
    Add(std::move(field));
  }
}

void TExpFieldList::LoadFromIni(TCustomIniFile& ini, std::string_view sectionPrefix) {
  TLmObjectList<TExpField>::LoadFromIni(ini, sectionPrefix);
  // Correcting after loading gives zero widths from the settings their defaults.
  for (TExpField* field : *this) field->CorrectWith();
}

bool TExpFieldList::HasContentType(TContentType type) const {
  return std::any_of(begin(), end(), [&](const TExpField* f) { return f->ContentType() == type; });
}

int TExpFieldList::IndexOfColCollectionID(int id) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->ColCollectionID == id) return i;
  return -1;
}

int TExpFieldList::IndexOfColType(TColType type) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->ColType == type) return i;
  return -1;
}

int TExpFieldList::LastIndexOfColType(TColType type) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->ColType == type) return i;
  return -1;
}

int TExpFieldList::IndexOfMinSubFields() const {
  int best = -1;
  for (int i = 0; i < Count(); ++i) {
    const TExpField* field = Items(i);
    if (field->ColType != ctCollection) continue;
    // Strict < keeps the earlier field on a tie.
    if (best < 0 || field->SubFields().Count() < Items(best)->SubFields().Count()) best = i;
  }
  return best;
}

int TExpFieldList::IndexOfId(std::string_view id) const {
  // SameText compares ignoring case.
  for (int i = 0; i < Count(); ++i)
    if (SameText(Items(i)->GetId(), id)) return i;
  return -1;
}

void TExpFieldList::SetSelected(bool selected) {
  for (TExpField* field : *this) field->Selected = selected;
}

std::string TExpFieldList::GetIDs() const {
  std::string ids;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) ids += ',';
    ids += Items(i)->GetId();
  }
  return ids;
}

void TExpFieldList::SortByCaption() {
  // Works on the owned pointers in place; the stable sort keeps equal captions in their list
  // order, and std::string's < gives byte order.
  std::stable_sort(FItems.begin(), FItems.end(), [](const TExpField* a, const TExpField* b) {
    return a->GetCaption() < b->GetCaption();
  });
}

std::string GetFieldNamesDisplay(const TExpField& field, TFieldNamesDisplayType type) {
  switch (type) {
    case fndNames: return field.GetId();
    case fndCaption: return field.GetCaption();
    case fndNone: break;
  }
  // A type matching no case gives an empty text.
  return {};
}

}  // namespace lw
