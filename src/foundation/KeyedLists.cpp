/*
 * Implements the keyed lists and the plain integer and Boolean lists. The template members are
 * defined here and instantiated explicitly for int32, bool and string, so only those three value
 * types link. Key lookups are linear with SameText and return the first match. The derived lists
 * add defaults for missing keys and numbered-key INI forms, TIntegerList keeps a flag telling Sort
 * whether work is needed, and TBooleanList grows on writes.
 */
#include "foundation/KeyedLists.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/IniFile.h"
#include "foundation/NaturalCompare.h"
#include "foundation/NumberText.h"

namespace lw {

template <class V>
int TKeyedValueList<V>::IndexOf(std::string_view key) const {
  // An entry added later with the same key, which Add allows, is never found here.
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    if (SameText(FEntries[i].Key, key)) return static_cast<int>(i);
  return -1;
}

template <class V>
std::size_t TKeyedValueList<V>::Check(int index) const {
  // Strings, Entries and Delete go through this check, so each of them throws std::out_of_range
  // for any index outside 0..Count()-1.
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return static_cast<std::size_t>(index);
}

template class TKeyedValueList<std::int32_t>;
template class TKeyedValueList<bool>;
template class TKeyedValueList<std::string>;

// --- TStringIntList

std::int32_t TStringIntList::GetValueDef(std::string_view key, std::int32_t def) const {
  const int index = IndexOf(key);
  return index < 0 ? def : FEntries[static_cast<std::size_t>(index)].Value;
}

std::int32_t TStringIntList::GetValueDef(int index, std::int32_t def) const {
  // Bounds are checked here rather than through Check, so an out-of-range index gives def instead
  // of throwing.
  return index < 0 || index >= Count() ? def : FEntries[static_cast<std::size_t>(index)].Value;
}

int TStringIntList::IndexOfValue(std::int32_t value) const {
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Value == value) return static_cast<int>(i);
  return -1;
}

void TStringIntList::SaveToIni(TCustomIniFile& ini, std::string_view section,
                               std::string_view keyPrefix) const {
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    ini.WriteString(section, std::string(keyPrefix) + std::to_string(i),
                    FEntries[i].Key + ";" + std::to_string(FEntries[i].Value));
}

void TStringIntList::LoadFromIni(TCustomIniFile& ini, std::string_view section,
                                 std::string_view keyPrefix) {
  Clear();
  // Numbered keys are read until the first empty value, so a gap stops loading even when higher
  // numbers exist; a malformed value only skips its own number.
  for (std::size_t i = 0;; ++i) {
    const std::string value =
        ini.ReadString(section, std::string(keyPrefix) + std::to_string(i), "");
    if (value.empty()) break;
    // The last ";" splits the value, so "a;b;5" gives key "a;b" with value 5.
    const std::size_t sep = value.rfind(';');
    if (sep == std::string::npos) continue;
    const auto number = TryStrToInt(std::string_view(value).substr(sep + 1));
    if (!number) continue;
    Add(value.substr(0, sep), *number);
  }
}

// --- TStringBoolList

bool TStringBoolList::GetValue(int index) const {
  return index >= 0 && index < Count() && FEntries[static_cast<std::size_t>(index)].Value;
}

bool TStringBoolList::GetValueDef(std::string_view key, bool def) const {
  const int index = IndexOf(key);
  return index < 0 ? def : FEntries[static_cast<std::size_t>(index)].Value;
}

void TStringBoolList::SaveToIni(TCustomIniFile& ini, std::string_view section) const {
  // Erasing first drops keys of entries that no longer exist, which LoadFromIni would otherwise
  // read back.
  ini.EraseSection(section);
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    ini.WriteString(section, std::to_string(i),
                    std::string(FEntries[i].Value ? "1;" : "0;") + FEntries[i].Key);
}

void TStringBoolList::LoadFromIni(TCustomIniFile& ini, std::string_view section) {
  Clear();
  for (std::size_t i = 0;; ++i) {
    const std::string value = ini.ReadString(section, std::to_string(i), "");
    if (value.empty()) break;
    // The flag comes first, so keys containing ";" survive: "1;a;b" loads as key "a;b" with true.
    const std::size_t sep = value.find(';');
    if (sep == std::string::npos) continue;
    // Any flag text other than "0" counts as true, even an empty one as in ";x".
    Add(value.substr(sep + 1), value.substr(0, sep) != "0");
  }
}

// --- TStringStrList

std::string TStringStrList::GetValueDef(std::string_view key, std::string_view def) const {
  const int index = IndexOf(key);
  return index < 0 ? std::string(def) : FEntries[static_cast<std::size_t>(index)].Value;
}

// --- TIntegerList

int TIntegerList::Add(std::int32_t value) {
  // Only a smaller value clears the flag, so 3, 5, 5 stays sorted and 3, 5, 4 does not; only
  // Clear, Sort and Assign set it again.
  if (!FValues.empty() && value < FValues.back()) FSorted = false;
  FValues.push_back(value);
  return Count() - 1;
}

bool TIntegerList::GetValue(int index, std::int32_t& value) const {
  if (index < 0 || index >= Count()) return false;
  value = FValues[static_cast<std::size_t>(index)];
  return true;
}

std::int32_t TIntegerList::GetValueDef(int index, std::int32_t def) const {
  std::int32_t value = def;
  // GetValue leaves value untouched when the index is out of range, so def comes back.
  GetValue(index, value);
  return value;
}

int TIntegerList::IndexOf(std::int32_t value) const {
  const auto it = std::find(FValues.begin(), FValues.end(), value);
  return it == FValues.end() ? -1 : static_cast<int>(it - FValues.begin());
}

bool TIntegerList::DeleteValue(std::int32_t value) {
  const int index = IndexOf(value);
  if (index < 0) return false;
  Delete(index);
  return true;
}

void TIntegerList::Delete(int index) {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  // Removing keeps the flag: a sorted list stays sorted, and an unsorted one may become sorted
  // while the flag stays false, which only costs Sort one pass.
  FValues.erase(FValues.begin() + index);
}

void TIntegerList::Clear() {
  FValues.clear();
  // An empty list counts as sorted.
  FSorted = true;
}

void TIntegerList::Sort() {
  if (FSorted) return;
  std::sort(FValues.begin(), FValues.end());
  FSorted = true;
}

void TIntegerList::Assign(const TIntegerList& source) {
  FValues = source.FValues;
  FSorted = source.FSorted;
}

// --- TBooleanList

void TBooleanList::SetSize(int count, bool def) {
  // A negative count acts as 0; shrinking drops the entries beyond count.
  FValues.resize(static_cast<std::size_t>(std::max(count, 0)), def);
}

bool TBooleanList::GetValue(int index) const {
  return index >= 0 && index < Count() && FValues[static_cast<std::size_t>(index)];
}

void TBooleanList::SetValue(int index, bool value) {
  if (index < 0) return;
  // Growth fills with false, not with a chosen default: SetValue(5, true) on an empty list gives
  // six entries, only the last one true.
  if (index >= Count()) FValues.resize(static_cast<std::size_t>(index) + 1, false);
  FValues[static_cast<std::size_t>(index)] = value;
}

}  // namespace lw
