#pragma once
// Column templates ("Vorlagen" of the column page): named column selections kept as a
// data-object profile list under the prefix "ColTemplates" of the program settings file. A
// template's columns lie in the sections "ColTemplates" + n + "." + 1, 2, ... ("Value").

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "columns/FileSel.h"
#include "foundation/LmProfile.h"
#include "foundation/LmProfileMgr.h"

namespace lw {

/// The data object of a column template: its columns in order.
class TColProfile : public TLmPersistent {
 public:
  TFileSelTypeList Cols;

  void SetCols(const std::vector<TFileSelType>& values);
  std::vector<TFileSelType> Values() const;

  void Assign(const TLmPersistent& source) override;
  bool Equals(const TColProfile& other) const { return Cols.Equals(other.Cols); }
  /// One section per column: section + 1, section + 2, ... with "Value".
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override;
};

/// The built-in templates: name and columns.
struct ColumnTemplateDefault {
  const char* Name;
  std::vector<TFileSelType> Columns;
};
const std::vector<ColumnTemplateDefault>& DefaultColumnTemplates();

class TColumnTemplates {
 public:
  static constexpr const char* kSectionPrefix = "ColTemplates";

  /// The host's chosen columns (what "save" stores).
  std::function<std::vector<TFileSelType>()> OnGetChosen;
  /// Applies columns to the column page: the chosen list becomes exactly these (repeats
  /// once), no sort column. An empty list: "Alle entfernen".
  std::function<void(const std::vector<TFileSelType>& columns)> OnApply;

  explicit TColumnTemplates(IMessages* messages = nullptr);

  TLmProfiles& Profiles() { return FProfiles; }
  const TLmProfiles& Profiles() const { return FProfiles; }

  /// The template menu of the column page and its manage dialog.
  TLmProfileMgr& Manager() { return FManager; }

  /// Loads the templates (the built-in ones when there are none); no template is current.
  void LoadFromIni(TCustomIniFile& ini) {
    FProfiles.LoadFromIni(ini, kSectionPrefix);
    FManager.AfterLoad(true);
  }
  void SaveToIni(TCustomIniFile& ini) const { FProfiles.SaveToIni(ini, kSectionPrefix); }
  /// Applies the template with that name (letter case ignored); false when there is none.
  bool Apply(const std::string& name);

 private:
  static void AddDefaults(TLmProfiles& list);
  TLmProfiles FProfiles;
  TLmProfileMgr FManager{FProfiles};
};

}  // namespace lw
