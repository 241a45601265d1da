#pragma once
// The file filters of a listing ("Dateien" page) without the window: the named file-type
// groups, the template choice with its "(Benutzerdefiniert)" entry, the page's values with
// their settings keys, the checks before a search, and how the values become the scan
// engine's criteria.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/FormatSettings.h"
#include "foundation/LmList.h"
#include "foundation/Messages.h"
#include "scan/FileFilters.h"

namespace lw {

class TFindFile;

/// One named file-type group.
class TFileExtItem : public TLmPersistent {
 public:
  TFileExtItem() = default;
  TFileExtItem(std::string caption, std::string extensions, std::string exclude = {},
               bool system = false)
      : Caption(std::move(caption)), Extensions(std::move(extensions)),
        ExtensionsExclude(std::move(exclude)), System(system) {}

  std::string Caption;
  std::string Extensions;         ///< include masks
  std::string ExtensionsExclude;  ///< exclude masks
  bool System = false;            ///< built in: never saved, not editable

  /// Keys "Caption", "Extensions", "ExtensionsExclude"; System is not stored.
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override;
  void Assign(const TLmPersistent& source) override;
};

/// The masks of the three built-in media groups. The picture list depends on the installed
/// image readers, so it comes from the media module (MediaSystemGroupMasks).
struct SystemGroupMasks {
  std::string Picture;
  std::string Audio;
  std::string Video;
};
/// The media module's lists for the built-in groups.
SystemGroupMasks MediaSystemGroupMasks();

/// Owning list of file-type groups, saved with the prefix "FileExt" without the system groups.
class TFileExtList : public TLmObjectList<TFileExtItem> {
 public:
  static constexpr const char* kSectionPrefix = "FileExt";
  TFileExtList();

  /// Removes any system groups, then puts "Alle Dateien", "Bild-Dateien", "Audio-Dateien",
  /// "Video-Dateien" in front of the user groups.
  void CreateSystemGroups(const SystemGroupMasks& masks);
};

/// The template choice: "(Benutzerdefiniert)", the system groups in list order, the user
/// groups by caption; and the two mask fields it fills.
class TFileMaskChoice {
 public:
  static constexpr const char* kUserDefined = "(Benutzerdefiniert)";

  struct Entry {
    std::string Caption;
    const TFileExtItem* Group = nullptr;  ///< none for "(Benutzerdefiniert)"
  };

  std::vector<Entry> Entries;
  int Selected = 0;
  std::string IncludeField;  ///< the include mask field's text
  std::string ExcludeField;  ///< the exclude mask field's text
  std::string UserFileMask = "*.*";
  std::string UserFileMaskExclude;

  /// Rebuilds the entries from `groups` and selects the first group whose two lists equal
  /// the given masks (letter case ignored), else "(Benutzerdefiniert)" remembering the masks;
  /// then fills the fields from the selection.
  void DisplayFileMasks(const TFileExtList& groups, const std::string& actualMask,
                        const std::string& actualMaskExclude);
  /// The user picks an entry: the fields get its lists (or the remembered user masks).
  void Choose(int index);
  /// The user typed in the include field: "(Benutzerdefiniert)" with this text remembered.
  void IncludeTyped(const std::string& text);
  /// The user typed in the exclude field: likewise for the exclude mask.
  void ExcludeTyped(const std::string& text);
};

/// The values of the "Dateien" page.
struct TFileFilterSettings {
  std::string FileMask = "*.*";
  std::string FileMaskExclude;
  std::string UserFileMask = "*.*";
  std::string UserFileMaskExclude;
  /// Index of the date choice: 0 "Datum nicht beachten", 1 "Erstellungsdatum",
  /// 2 "Änderungsdatum", 3 "Letzter Zugriff".
  int DateType = 0;
  bool FileDatePeriod = true;  ///< "Innerhalb der letzten" (else "Zeitraum")
  int FileDatePeriodValue = 0;
  int FileDatePeriodType = 0;  ///< unit index 0..5 (PeriodUnit)
  bool FileDateMinUse = false;
  bool FileDateMaxUse = false;
  TDateTime FileDateMin = 0, FileDateMax = 0;  ///< date parts (whole days)
  TDateTime FileTimeMin = 0, FileTimeMax = 0;  ///< time parts (fractions of a day)
  bool FileSizeMin = false;  ///< "Größer als" ticked
  bool FileSizeMax = false;  ///< "Kleiner als" ticked
  std::string FileSizeMinValue, FileSizeMaxValue;  ///< byte counts as typed
  /// The ten tri-states in the order Archiv, Versteckt, Schreibgeschützt, System,
  /// Komprimiert, Verschlüsselt, Temporär, Offline, Reparse Point, Sparse-Datei
  /// (0 Ignorieren, 1 Ja, 2 Nein).
  std::array<std::uint8_t, 10> Attributes{};

  /// Settings keys of the attributes, in the order of Attributes.
  static const std::array<const char*, 10> kAttributeKeys;

  /// Date and time parts start as now (what the pickers show when nothing is stored).
  static TFileFilterSettings Defaults(TDateTime now);

  /// Reads the page's keys from `section`; the four mask keys always from "Settings".
  void LoadFromIni(TCustomIniFile& ini, const std::string& section, TDateTime now);
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;

  /// The file date the date choice stands for.
  TFileDateType DateTypeValue() const;
  /// True while at least one attribute is not "Ignorieren" (the page's warning shows).
  bool AttributesFiltered() const;
  /// "Alle Dateien anzeigen...": asks, and on Yes resets the page so that every file is
  /// listed. True when reset.
  bool ShowAllFiles(IMessages& messages);

  /// The checks before a search: size bounds, then the date window. Shows the error and
  /// returns false on the first failure.
  bool Check(IMessages& messages) const;
  /// Hands the criteria to the engine; `now` is the local time the period counts back from.
  void ApplyTo(TFindFile& findFile, TDateTime now) const;
};

/// Enabled states of the date group's controls.
struct DateGroupEnabling {
  bool PeriodRadios = false;     ///< "Innerhalb der letzten" and "Zeitraum"
  bool PeriodControls = false;   ///< count, arrows, unit
  bool RangeChecks = false;      ///< "Größer als", "Kleiner als", the two "Uhr" labels
  bool MinPickers = false, MaxPickers = false;
};
DateGroupEnabling DateGroupState(const TFileFilterSettings& s);

/// The label after a size field ("Größer als", "Kleiner als"): "Bytes", or "Bytes = " and
/// the typed count in the largest unit ("Bytes = 1,5 MB") when it is above 1024. An empty or
/// invalid text gives "Bytes".
std::string SizeFieldLabel(std::string_view typed, const FormatSettings& fs);
/// True when a size field may keep `text`: empty, or digits only forming a 64-bit count.
/// Anything else is cleared with a beep.
bool SizeFieldTextValid(std::string_view text);

}  // namespace lw
