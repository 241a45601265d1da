#pragma once
// The field model of the export: a base field (name, caption, content type, alignment, number
// format, value list), the data-entry field that hosts may use as a source, and the export
// field with its widths, placement class and sub-fields, plus the owning lists of them.
//
// Every export field is width-corrected the moment it is added to an export field list:
// a field without a millimetre width gets 1.9 mm per character (50 mm when it has no
// character width either), a field without a character width gets 0.9 characters per
// millimetre, and no field is narrower than 5 mm.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExpTypes.h"
#include "foundation/LmList.h"
#include "foundation/LmTypes.h"

namespace lw {

/// One entry of a field's value list.
struct TPossibleValue {
  int Count = 0;
  std::string Caption;
  std::string RawValue;
};

/// The values a field may take (raw value -> caption), in the order they were added. The
/// export only asks whether there are any.
class TPossibleValues {
 public:
  /// Adds (or replaces the caption of) a raw value. The first raw value added becomes the
  /// default raw value.
  void Add(const std::string& rawValue, const std::string& caption);
  void Clear();
  int Count() const { return static_cast<int>(FValues.size()); }
  bool Empty() const { return FValues.empty(); }
  const std::vector<TPossibleValue>& Values() const { return FValues; }
  const TPossibleValue* Find(std::string_view rawValue) const;
  const std::string& DefaultRawValue() const { return FDefaultRawValue; }
  /// The content type raw values belong to.
  TContentType ContentType = ctString;

 private:
  std::vector<TPossibleValue> FValues;
  std::string FDefaultRawValue;
};

/// The common part of every field: key, caption, content type and how values are shown.
class TLmBaseField : public TLmPersistent {
 public:
  TLmBaseField() = default;
  TLmBaseField(const TLmBaseField&) = default;
  TLmBaseField& operator=(const TLmBaseField&) = default;
  ~TLmBaseField() override = default;

  /// The field's key (for listing columns: the column identifier without its prefix).
  std::string Name;
  /// The caption as set; GetCaption falls back to Name.
  std::string Caption;
  std::string IdPrefix;
  TPossibleValues PossibleValues;
  TAlignment Alignment = taLeftJustify;
  std::int32_t StorageIdx = -1;
  /// Compare operator of the record filter (not used by the export).
  std::uint8_t DefCompareOp = 0;

  TContentType ContentType() const { return FContentType; }
  /// Sets the content type and what follows from it: the alignment, the number format (mask
  /// cleared) and, for ctBool, the value list "true" ("Ja") / "false" ("Nein").
  virtual void SetContentType(TContentType type);

  TLmExcelNumFmt ExcelNumFmt() const { return FExcelNumFmt; }
  void SetExcelNumFmt(TLmExcelNumFmt format) { FExcelNumFmt = format; }
  const std::string& ExcelNumFmtMask() const { return FExcelNumFmtMask; }
  /// A non-empty mask also switches the number format to nfUser.
  void SetExcelNumFmtMask(const std::string& mask);

  /// Caption, or Name when the caption is empty.
  const std::string& GetCaption() const { return Caption.empty() ? Name : Caption; }
  /// IdPrefix + "." + Name, or the non-empty one of the two alone.
  std::string GetId() const;
  /// ctString when the field has a value list (every ctBool field), else ContentType.
  TContentType GetContentTypeUsed() const;

  /// Keys "Name", "Caption", "IdPrefix", "ContentType", "Alignment", "ExcelNumFmt",
  /// "ExcelNumFmtMask", "StorageIdx" (identifiers for the enumerations).
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override;
  /// Copies name, the caption as GetCaption gives it, the content type (without the setter's
  /// consequences), prefix, storage index, value list, alignment, number format and mask,
  /// and the compare operator. Accepts any base field.
  void Assign(const TLmPersistent& source) override;

 protected:
  /// The content type without the setter's consequences.
  void SetContentTypeRaw(TContentType type) { FContentType = type; }

 private:
  TContentType FContentType = ctString;
  TLmExcelNumFmt FExcelNumFmt = nfAuto;
  std::string FExcelNumFmtMask;
};

/// A field for data entry; the export reads such fields only as a source of export fields.
class TLmField : public TLmBaseField {
 public:
  int Length = 0;
  std::string MinValue;
  std::string MaxValue;
  std::string Info;
  std::string DefaultValue;

  void Assign(const TLmPersistent& source) override;
};

/// An owning list of data-entry fields.
class TLmFieldList : public TLmObjectList<TLmField> {
 public:
  TLmFieldList() : TLmObjectList<TLmField>(true) {}
};

class TExpFieldList;

/// A field of the export: what is output, how wide, where it goes on the page.
class TExpField : public TLmBaseField {
 public:
  TExpField();
  ~TExpField() override;
  TExpField(const TExpField&) = delete;
  TExpField& operator=(const TExpField&) = delete;

  /// The field is output (checked in the field list).
  bool Selected = false;
  /// Position of the column in the host's listing table.
  std::int32_t Index = 0;
  /// Per-run links to the report objects that print the field (not owned).
  void* TagObject = nullptr;
  void* TagObject2 = nullptr;
  /// Column width in characters (plain text).
  std::int32_t WidthInChars = 0;
  /// Left edge and width of the field's caption label in the report, per run.
  std::int32_t OriginalLeft = 0;
  std::int32_t OriginalWidth = 0;
  /// The field's cells carry images.
  bool HasImage = false;
  /// Limits in mm; 0 or less: none (MaxWidthDef/MinWidthDef fall back to WidthInMM).
  std::int32_t MaxWidth = 0;
  std::int32_t MinWidth = 0;
  TColType ColType = ctLeft;
  /// Which collection column a ctCollection field joins.
  std::int32_t ColCollectionID = 0;
  /// Width computed by the page fitting of the current run.
  std::int32_t CalcedWidthInMM = 0;
  /// Column width in millimetres (page formats, RTF, Excel).
  std::int32_t WidthInMM = 0;
  /// Share of the resizable width, computed by the page fitting.
  double SizeFactor = 0;
  /// Position in the dialog's field list.
  std::int32_t ListPos = 0;
  /// Per-run caches of the workbook writer: font colour -> index of the cell style made for
  /// it, for odd and for even lines.
  std::map<TColor, int> ExcelStylesOdd;
  std::map<TColor, int> ExcelStylesEven;

  /// The fields stacked in a collection column (owned).
  TExpFieldList& SubFields() { return *FSubFields; }
  const TExpFieldList& SubFields() const { return *FSubFields; }

  std::int32_t MinWidthDef() const { return MinWidth > 0 ? MinWidth : WidthInMM; }
  std::int32_t MaxWidthDef() const { return MaxWidth > 0 ? MaxWidth : WidthInMM; }
  /// The width correction (see the file comment).
  void CorrectWith();

  /// Base keys plus "Selected", "Index", "WidthInChars", "WidthInMM", "MinWidth",
  /// "MaxWidth", "HasImage", "ColType", "ColCollectionID"; sub-fields in the sections
  /// section + ".SubField1", ".SubField2", ...
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override;
  /// Copies the base field, then the widths, selection, index, report links, image flag,
  /// limits, placement and a copy of the sub-fields; neither SizeFactor, ListPos nor the
  /// style caches. From a base field that is no export field only the base part is copied.
  void Assign(const TLmPersistent& source) override;

 private:
  std::unique_ptr<TExpFieldList> FSubFields;
};

/// An owning list of export fields.
class TExpFieldList : public TLmObjectList<TExpField> {
 public:
  TExpFieldList() : TLmObjectList<TExpField>(true) {}
  /// A non-owning list (the collection fields of a run).
  explicit TExpFieldList(bool ownsObjects) : TLmObjectList<TExpField>(ownsObjects) {}

  /// Appends a field after correcting its widths; returns its index.
  int Add(std::unique_ptr<TExpField> field);
  int Add(TExpField* field) { return Add(std::unique_ptr<TExpField>(field)); }
  /// Inserts a field after correcting its widths.
  void Insert(int index, std::unique_ptr<TExpField> field);

  /// Deep copy of another export field list.
  void Assign(const TLmObjectList<TExpField>& source) override;
  /// Clears the list and adds one export field per data-entry field.
  void Assign(const TLmFieldList& source);
  /// Appends one export field per data-entry field, with IdPrefix `namePrefix` and, when
  /// `addToCaption` is not empty, caption + " " + addToCaption.
  void AddList(const TLmFieldList& list, const std::string& namePrefix,
               const std::string& addToCaption);

  void LoadFromIni(TCustomIniFile& ini, std::string_view sectionPrefix) override;
  using TLmObjectList<TExpField>::LoadFromIni;

  bool HasContentType(TContentType type) const;
  int IndexOfColCollectionID(int id) const;
  int IndexOfColType(TColType type) const;
  int LastIndexOfColType(TColType type) const;
  /// Among the ctCollection fields the one with the fewest sub-fields (first on a tie);
  /// -1 when there is none.
  int IndexOfMinSubFields() const;
  /// First field whose id equals `id` ignoring case; -1 otherwise.
  int IndexOfId(std::string_view id) const;
  void SetSelected(bool selected);
  /// The ids joined with ",".
  std::string GetIDs() const;
  /// Sorts by caption, case-sensitive byte order (stable).
  void SortByCaption();
};

/// The first-line text of a field: empty for fndNone, the id for fndNames, the caption for
/// fndCaption.
std::string GetFieldNamesDisplay(const TExpField& field, TFieldNamesDisplayType type);

}  // namespace lw
