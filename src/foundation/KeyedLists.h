#pragma once
// Small keyed value lists (a text key with an integer, a Boolean or a second text) and plain
// lists of integers and Booleans, with the INI forms the settings files use. Keys are found
// with letter case ignored, the first entry of a key wins.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lw {

class TCustomIniFile;

/// Entries of a text key and a value, in insertion order.
template <class V>
class TKeyedValueList {
 public:
  struct Entry {
    std::string Key;
    V Value;
  };

  int Count() const { return static_cast<int>(FEntries.size()); }
  const std::string& Strings(int index) const { return FEntries.at(Check(index)).Key; }
  const Entry& Entries(int index) const { return FEntries.at(Check(index)); }
  const std::vector<Entry>& All() const { return FEntries; }

  /// Appends an entry (also when the key exists); returns its index.
  int Add(std::string key, V value) {
    FEntries.push_back({std::move(key), std::move(value)});
    return Count() - 1;
  }
  /// Replaces the value of the first entry with `key`, or appends one; true when it added.
  bool SetValue(std::string_view key, V value) {
    const int index = IndexOf(key);
    if (index >= 0) {
      FEntries[static_cast<std::size_t>(index)].Value = std::move(value);
      return false;
    }
    Add(std::string(key), std::move(value));
    return true;
  }
  /// Index of the first entry with `key` (letter case ignored), or -1.
  int IndexOf(std::string_view key) const;
  void Delete(int index) { FEntries.erase(FEntries.begin() + Check(index)); }
  void Clear() { FEntries.clear(); }

 protected:
  std::size_t Check(int index) const;
  std::vector<Entry> FEntries;
};

/// Text keys with 32-bit integers.
class TStringIntList : public TKeyedValueList<std::int32_t> {
 public:
  std::int32_t GetValueDef(std::string_view key, std::int32_t def) const;
  std::int32_t GetValueDef(int index, std::int32_t def) const;
  /// Index of the first entry holding `value`, or -1.
  int IndexOfValue(std::int32_t value) const;
  /// Keys keyPrefix + 0, 1, ... with "key;value"; the section is not erased first.
  void SaveToIni(TCustomIniFile& ini, std::string_view section, std::string_view keyPrefix) const;
  /// Clears, then reads keys keyPrefix + 0, 1, ... up to the first missing or empty one; each
  /// value is split at its last ";" (the key may contain ";"); a value without ";" or with a
  /// non-integer number is skipped.
  void LoadFromIni(TCustomIniFile& ini, std::string_view section, std::string_view keyPrefix);
};

/// Text keys with Booleans (a check list: item text and check state).
class TStringBoolList : public TKeyedValueList<bool> {
 public:
  /// The value at `index`; false when out of range.
  bool GetValue(int index) const;
  bool GetValueDef(std::string_view key, bool def) const;
  /// Erases the section, then keys "0", "1", ... with "1;key" or "0;key".
  void SaveToIni(TCustomIniFile& ini, std::string_view section) const;
  /// Clears, then reads keys "0", "1", ... up to the first missing or empty one; each value
  /// is split at its first ";" ("0" before it means false, any other text true); a value
  /// without ";" is skipped.
  void LoadFromIni(TCustomIniFile& ini, std::string_view section);
};

/// Text keys with second texts.
class TStringStrList : public TKeyedValueList<std::string> {
 public:
  std::string GetValueDef(std::string_view key, std::string_view def) const;
};

/// Plain list of 32-bit integers that remembers whether it is sorted.
class TIntegerList {
 public:
  int Count() const { return static_cast<int>(FValues.size()); }
  const std::vector<std::int32_t>& Values() const { return FValues; }
  /// Appends; returns the index.
  int Add(std::int32_t value);
  /// The value at `index` into `value`; false when out of range.
  bool GetValue(int index, std::int32_t& value) const;
  std::int32_t GetValueDef(int index, std::int32_t def) const;
  /// Index of the first entry equal to `value`, or -1.
  int IndexOf(std::int32_t value) const;
  /// Removes the first entry equal to `value`; false when there is none.
  bool DeleteValue(std::int32_t value);
  void Delete(int index);
  void Clear();
  /// Sorts ascending, unless the list is known to be sorted already.
  void Sort();
  bool Sorted() const { return FSorted; }
  void Assign(const TIntegerList& source);

 private:
  std::vector<std::int32_t> FValues;
  bool FSorted = true;
};

/// One Boolean per index.
class TBooleanList {
 public:
  int Count() const { return static_cast<int>(FValues.size()); }
  /// Sets the number of entries; new entries get `def`.
  void SetSize(int count, bool def);
  /// The value at `index`; false when out of range.
  bool GetValue(int index) const;
  /// Sets the value at `index`, growing the list (with false) when needed; negative
  /// indexes are ignored.
  void SetValue(int index, bool value);
  void Clear() { FValues.clear(); }

 private:
  std::vector<bool> FValues;
};

}  // namespace lw
