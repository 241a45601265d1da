#pragma once
// The file filters of a listing ("Dateien" page) without the window: the named file-type
// groups, the template choice with its "(Benutzerdefiniert)" entry, the page's values with
// their settings keys, the checks before a search, and how the values become the scan
// engine's criteria.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/FormatSettings.h"
#include "foundation/LmList.h"
#include "foundation/Messages.h"
#include "foundation/SettingsKeys.h"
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
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys) {
    keys.String("Caption", self.Caption, "");
    keys.String("Extensions", self.Extensions, "");
    keys.String("ExtensionsExclude", self.ExtensionsExclude, "");
  }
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

/// The values of the "Dateien" page. The four masks live here only; the template choice
/// (TFileMaskChoice) edits them in place.
struct TFileFilterSettings {
  /// The mask fields' texts (what the search uses).
  std::string FileMask;
  std::string FileMaskExclude;
  /// The masks remembered for "(Benutzerdefiniert)".
  std::string UserFileMask;
  std::string UserFileMaskExclude;
  /// Index of the date choice: 0 "Datum nicht beachten", 1 "Erstellungsdatum",
  /// 2 "Änderungsdatum", 3 "Letzter Zugriff".
  int DateType;
  bool FileDatePeriod;  ///< "Innerhalb der letzten" (else "Zeitraum")
  int FileDatePeriodValue;
  int FileDatePeriodType;  ///< unit index 0..5 (PeriodUnit)
  bool FileDateMinUse;
  bool FileDateMaxUse;
  TDateTime FileDateMin, FileDateMax;  ///< date parts (whole days)
  TDateTime FileTimeMin, FileTimeMax;  ///< time parts (fractions of a day)
  bool FileSizeMin;  ///< "Größer als" ticked
  bool FileSizeMax;  ///< "Kleiner als" ticked
  std::string FileSizeMinValue, FileSizeMaxValue;  ///< byte counts as typed
  /// The ten tri-states in the order Archiv, Versteckt, Schreibgeschützt, System,
  /// Komprimiert, Verschlüsselt, Temporär, Offline, Reparse Point, Sparse-Datei
  /// (0 Ignorieren, 1 Ja, 2 Nein).
  std::array<std::uint8_t, 10> Attributes;

  /// Settings keys of the attributes, in the order of Attributes.
  static const std::array<const char*, 10> kAttributeKeys;

  /// Every key at its default, dates and times at 0.
  TFileFilterSettings() { Reset(0); }
  /// Date and time parts start as now (what the pickers show when nothing is stored).
  static TFileFilterSettings Defaults(TDateTime now);
  /// Every key at its default; the date and time parts at `now`.
  void Reset(TDateTime now);

  /// The four mask keys, which a listing always keeps in the section "Settings".
  template <class Self, class Keys>
  static void DeclareMaskKeys(Self& self, Keys& keys);
  /// The other keys of the page in the order of the file; dates and times default to `now`.
  template <class Self, class Keys>
  static void DeclareKeys(Self& self, Keys& keys, TDateTime now);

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

/// The section of the mask keys.
inline constexpr const char* kFileMaskSection = "Settings";

/// A date ("YYYY-MM-DD", also "DD.MM.YYYY"); only the day is kept.
struct DateForm {
  TDateTime Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                 TDateTime def) const {
    return std::floor(ini.ReadDate(section, key, def));
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             TDateTime value) const {
    ini.WriteDate(section, key, value);
  }
};

/// A time of day ("HH:NN:SS"); only the fraction of the day is kept.
struct TimeForm {
  TDateTime Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                 TDateTime def) const {
    const TDateTime value = ini.ReadTime(section, key, def);
    return value - std::floor(value);
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             TDateTime value) const {
    ini.WriteTime(section, key, value);
  }
};

/// An attribute condition: "1" (Ja), "0" (Nein), anything else "?" (Ignorieren).
struct TriStateForm {
  std::uint8_t Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                    std::uint8_t def) const;
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             std::uint8_t value) const;
};

template <class Self, class Keys>
void TFileFilterSettings::DeclareMaskKeys(Self& self, Keys& keys) {
  keys.String("UserFileMask", self.UserFileMask, "*.*");
  keys.String("UserFileMaskExclude", self.UserFileMaskExclude, "");
  keys.String("FileMask", self.FileMask, "*.*");
  keys.String("FileMaskExclude", self.FileMaskExclude, "");
}

template <class Self, class Keys>
void TFileFilterSettings::DeclareKeys(Self& self, Keys& keys, TDateTime now) {
  const TDateTime today = std::floor(now);
  keys.Int("DateType", self.DateType, 0, 0, 3);
  keys.Bool("FileDatePeriod", self.FileDatePeriod, true);
  keys.Int("FileDatePeriodValue", self.FileDatePeriodValue, 0, 0, 1000000, OutOfRange::Clamp);
  keys.Int("FileDatePeriodType", self.FileDatePeriodType, 0, 0, 5);
  keys.Bool("FileDateMinUse", self.FileDateMinUse, false);
  keys.Bool("FileDateMaxUse", self.FileDateMaxUse, false);
  keys.Key("FileDateMin", self.FileDateMin, today, DateForm{});
  keys.Key("FileDateMax", self.FileDateMax, today, DateForm{});
  keys.Key("FileTimeMin", self.FileTimeMin, now - today, TimeForm{});
  keys.Key("FileTimeMax", self.FileTimeMax, now - today, TimeForm{});
  keys.Bool("FileSizeMin", self.FileSizeMin, false);
  keys.Bool("FileSizeMax", self.FileSizeMax, false);
  keys.String("FileSizeMinValue", self.FileSizeMinValue, "");
  keys.String("FileSizeMaxValue", self.FileSizeMaxValue, "");
  for (std::size_t i = 0; i < kAttributeKeys.size(); ++i)
    keys.Key(kAttributeKeys[i], self.Attributes[i], std::uint8_t{asIgnore}, TriStateForm{});
}

/// The template choice: "(Benutzerdefiniert)", the system groups in list order, the user
/// groups by caption. The mask fields it fills and the remembered user masks are those of the
/// filter settings it was made for.
class TFileMaskChoice {
 public:
  static constexpr const char* kUserDefined = "(Benutzerdefiniert)";

  struct Entry {
    std::string Caption;
    const TFileExtItem* Group = nullptr;  ///< none for "(Benutzerdefiniert)"
  };

  explicit TFileMaskChoice(TFileFilterSettings& masks) : FMasks(masks) {}

  std::vector<Entry> Entries;
  int Selected = 0;
  /// The include mask field's text.
  const std::string& IncludeField() const { return FMasks.FileMask; }
  /// The exclude mask field's text.
  const std::string& ExcludeField() const { return FMasks.FileMaskExclude; }
  const std::string& UserFileMask() const { return FMasks.UserFileMask; }
  const std::string& UserFileMaskExclude() const { return FMasks.UserFileMaskExclude; }

  /// Rebuilds the entries from `groups` and selects the first group whose two lists equal
  /// the mask fields (letter case ignored), else "(Benutzerdefiniert)" remembering the
  /// fields' masks; then fills the fields from the selection.
  void DisplayFileMasks(const TFileExtList& groups);
  /// The same with the given masks in the fields first.
  void DisplayFileMasks(const TFileExtList& groups, const std::string& actualMask,
                        const std::string& actualMaskExclude);
  /// The user picks an entry: the fields get its lists (or the remembered user masks).
  void Choose(int index);
  /// The user typed in the include field: "(Benutzerdefiniert)" with this text remembered.
  void IncludeTyped(const std::string& text);
  /// The user typed in the exclude field: likewise for the exclude mask.
  void ExcludeTyped(const std::string& text);

 private:
  TFileFilterSettings& FMasks;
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
