#pragma once
// A chosen column as a persistent object, and the ordered list of chosen columns that column
// templates save and compare.

#include <string>

#include "columns/FileSelType.h"
#include "foundation/LmList.h"

namespace lw {

/// One chosen column; saved as the key "Value" holding the column's identifier.
class TFileSel : public TLmPersistent {
 public:
  TFileSel() = default;
  explicit TFileSel(TFileSelType value) : Value(value) {}

  TFileSelType Value = fstNone;

  /// Copies Value from another TFileSel; anything else is the base's business.
  void Assign(const TLmPersistent& source) override;
  /// Writes "Value" = the identifier of Value.
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
  /// Reads "Value"; an empty or unknown identifier gives fstFileNameExtReal.
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override;
};

/// The ordered, owning list of chosen columns, saved item by item under the section prefix
/// its owner gives.
class TFileSelTypeList : public TLmObjectList<TFileSel> {
 public:
  TFileSelTypeList() : TLmObjectList<TFileSel>(true) {}

  /// Appends a column.
  void AddValue(TFileSelType value) { Add(std::make_unique<TFileSel>(value)); }

  /// True when `other` is a TFileSelTypeList with the same columns in the same order; any
  /// other list equals only itself.
  bool Equals(const TLmObjectList<TFileSel>& other) const;
};

}  // namespace lw
