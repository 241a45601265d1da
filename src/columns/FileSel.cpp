/*
 * Persists one chosen column as its identifier under the key "Value" of an ini section, and
 * compares lists of chosen columns item by item.
 */
#include "columns/FileSel.h"

namespace lw {

void TFileSel::Assign(const TLmPersistent& source) {
  if (const auto* other = dynamic_cast<const TFileSel*>(&source)) {
    Value = other->Value;
    return;
  }
  TLmPersistent::Assign(source);
}

void TFileSel::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteString(section, "Value", FileSelTypeToStr(Value));
}

void TFileSel::LoadFromIni(TCustomIniFile& ini, const std::string& section) {
  // A missing or unrecognised key falls back to fstFileNameExtReal, so loading never yields
  // fstNone.
  Value = StrToFileSelType(ini.ReadString(section, "Value", ""), fstFileNameExtReal);
}

bool TFileSelTypeList::Equals(const TLmObjectList<TFileSel>& other) const {
  if (&other == this) return true;
  const auto* list = dynamic_cast<const TFileSelTypeList*>(&other);
  // A list of another type, or one of different length, fails before any item is compared.
  if (list == nullptr || list->Count() != Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Value != list->Items(i)->Value) return false;
  return true;
}

}  // namespace lw
