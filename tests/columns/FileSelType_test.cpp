/*
 * Checks the catalogue of file columns and the lists of chosen columns. It covers how identifiers
 * map to their stored ordinals, and the caption, category, content type, alignment, widths and
 * slow flag of each column. The catalogue is read both through the free functions and through
 * TFileInfoCol::FillProperties, so these tests hold the two paths to the same values. It also
 * covers how a list of chosen columns is saved, loaded and compared. Each test builds its own
 * objects, and no state is shared between them.
 */
#include "columns/FileSelType.h"

#include <gtest/gtest.h>

#include <set>

#include "columns/FileInfoCol.h"
#include "columns/FileSel.h"
#include "foundation/LmMemIniFile.h"

namespace lw {
namespace {

// Every ordinal below FileSelTypeCount must give a distinct identifier starting with "fst" that
// parses back to the same value. Using fstNone as the default hides a failed parse only for
// ordinal 0, which is fstNone itself.
TEST(FileSelType, IdentifiersAreUniqueAndRoundTrip) {
  std::set<std::string_view> seen;
  for (int i = 0; i < FileSelTypeCount; ++i) {
    const auto v = static_cast<TFileSelType>(i);
    const std::string_view id = FileSelTypeToStr(v);
    ASSERT_EQ(id.substr(0, 3), "fst") << i;
    EXPECT_TRUE(seen.insert(id).second) << id;
    EXPECT_EQ(StrToFileSelType(id, fstNone), v) << id;
  }
  // Ordinals are stored in files: spot checks of the fixed order.
  EXPECT_EQ(static_cast<int>(fstFileSizeBytes), 11);
  EXPECT_EQ(static_cast<int>(fstChecksumCRC32), 73);
  EXPECT_EQ(static_cast<int>(fstFileInfoRevNumber), 101);
  // Ordinal 102, one past fstFileInfoRevNumber, has no identifier and gives an empty string.
  EXPECT_EQ(FileSelTypeToStr(static_cast<TFileSelType>(102)), "");
}

TEST(FileSelType, UnknownIdentifierGivesDefault) {
  // An identifier that is not in the catalogue returns the caller's default. LoadFromIni falls
  // back to the same fstFileNameExtReal further down.
  EXPECT_EQ(StrToFileSelType("fstFromANewerVersion", fstFileNameExtReal), fstFileNameExtReal);
  EXPECT_EQ(StrToFileSelType("", fstNone), fstNone);
  // The lookup ignores case, so the all-capitals form still finds fstFileExt.
  EXPECT_EQ(StrToFileSelType("FSTFILEEXT", fstNone), fstFileExt);
}

TEST(FileSelType, CatalogRows) {
  struct Row {
    TFileSelType v;
    const char* caption;
    const char* category;
    TContentType ct;
    TAlignment align;
    int mm, chars;
    bool slow;
  };
  // Expected catalogue values for each column. fstNone has the 50 mm / 45 chars widths that
  // CompleteColumnWidths gives for a 0/0 pair.
  const Row rows[] = {
      {fstNone, "", "", ctString, taLeftJustify, 50, 45, false},
      {fstFileNameNoExtReal, "Dateiname ohne Dateiendung", "Dateien", ctString, taLeftJustify, 60, 54, false},
      {fstFileNameExtDisplay, "Dateiname mit Dateiendung (lokalisiert)", "Dateien", ctString, taLeftJustify, 60, 54, true},
      {fstFileNameShort, "8.3-Dateiname", "Dateien", ctString, taLeftJustify, 23, 12, false},
      {fstFileSizeBytes, "Größe in Bytes", "Dateien", ctInteger, taRightJustify, 32, 17, false},
      {fstFileCreateTime, "Erstellt Uhrzeit", "Dateien", ctTime, taLeftJustify, 15, 8, false},
      {fstFileAccessTime, "Letzter Zugriff Uhrzeit", "Dateien", ctString, taLeftJustify, 15, 8, false},
      {fstFileIcon, "Icon", "Dateien", ctImageFileName, taLeftJustify, 6, 5, false},
      {fstImagePreview, "Vorschaubild", "Bilder", ctImageFileName, taLeftJustify, 50, 45, true},
      {fstEXIFFNumber, "Blende", "Bilder EXIF", ctFloat, taRightJustify, 10, 5, false},
      {fstFilmBitRate, "Bitrate [KB/s]", "Video", ctFloat, taRightJustify, 10, 5, false},
      {fstAudioBitRate, "Bitrate [KB/s]", "Audio MP3", ctInteger, taRightJustify, 10, 5, false},
      {fstMmDuration, "Dauer", "Video Audio MP3", ctTime, taLeftJustify, 15, 8, false},
      {fstVerFileFunction, "Typ", "VerInfo", ctString, taLeftJustify, 50, 45, false},
      {fstCounterZeros, "Fortlaufende Nr. mit führenden Nullen", "Sonstiges", ctInteger, taRightJustify, 10, 5, false},
      {fstOfficeLastPrinted, "Zuletzt gedruckt", "Office", ctTimeStamp, taLeftJustify, 36, 19, false},
      {fstOfficeModifyTime, "Geändert Uhrzeit", "Office", ctTime, taLeftJustify, 15, 8, false},
      {fstFileInfoRevNumber, "Version", "Datei-Info", ctString, taLeftJustify, 50, 45, false},
  };
  for (const Row& r : rows) {
    TFileInfoCol col;
    // FillProperties copies the catalogue entry into the column's fields. The category is checked
    // through FileSelTypeToCategory directly.
    col.FillProperties(r.v);
    SCOPED_TRACE(FileSelTypeToStr(r.v));
    EXPECT_EQ(col.FCaption, r.caption);
    EXPECT_EQ(FileSelTypeToCategory(r.v), r.category);
    EXPECT_EQ(col.FContentType, r.ct);
    EXPECT_EQ(col.FAlignment, r.align);
    EXPECT_EQ(col.FWidthInMM, r.mm);
    EXPECT_EQ(col.FWidthInChars, r.chars);
    EXPECT_EQ(col.FSlow, r.slow);
  }
}

TEST(FileSelType, AlignmentFollowsContentTypeForWholeCatalog) {
  int slow = 0;
  for (int i = 0; i < FileSelTypeCount; ++i) {
    const auto v = static_cast<TFileSelType>(i);
    const TContentType ct = FileSelToContentType(v);
    // Numeric content (integer, float or currency) must be right-justified and all other content
    // left-justified, for every ordinal. Only fstNone may have an empty category.
    const bool right = ct == ctInteger || ct == ctFloat || ct == ctCurrency;
    EXPECT_EQ(FileSelTypeAlignment(v), right ? taRightJustify : taLeftJustify) << i;
    if (i > 0) {
      EXPECT_FALSE(FileSelTypeToCategory(v).empty()) << i;
    }
    slow += FileSelTypeIsSlow(v);
  }
  EXPECT_EQ(slow, 5);  // the four display-path columns and the preview
}

// A zero width is derived from the other one, and a 0/0 pair gets the 50/45 default. For example,
// 0 mm with 10 chars becomes 19 mm, and 30 mm with 0 chars becomes 27 chars. In these cases the
// millimetres never end below 5: both 3/0 and 0/1 come out at 5 mm.
TEST(FileSelType, WidthCompletion) {
  struct Case {
    int mm, chars, wantMM, wantChars;
  };
  for (const Case& c : {Case{0, 0, 50, 45}, Case{0, 10, 19, 10}, Case{0, 5, 10, 5},
                        Case{30, 0, 30, 27}, Case{3, 0, 5, 3}, Case{0, 1, 5, 1},
                        Case{25, 0, 25, 23}}) {
    int mm = c.mm, chars = c.chars;
    CompleteColumnWidths(mm, chars);
    EXPECT_EQ(mm, c.wantMM) << c.mm << "/" << c.chars;
    EXPECT_EQ(chars, c.wantChars) << c.mm << "/" << c.chars;
  }
}

TEST(FileSelType, ListCaptionsAndExportCaptions) {
  // The caption gains "   ***Sortiert A-Z***" only when the column is the sort column. The third
  // argument picks A-Z (true) or Z-A (false), and the slow display-path column also carries
  // "(langsam)".
  EXPECT_EQ(FileSelTypeToCaption(fstFileSizeBytes, fstNone, true), "Größe in Bytes");
  EXPECT_EQ(FileSelTypeToCaption(fstFileSizeBytes, fstFileSizeBytes, true),
            "Größe in Bytes   ***Sortiert A-Z***");
  EXPECT_EQ(FileSelTypeToCaption(fstDirDisplay, fstDirDisplay, false),
            "Ordner (lokalisiert) (langsam)   ***Sortiert Z-A***");

  // The counter column exports the shorter caption "Nr." while lists show the full caption.
  TFileInfoCol counter;
  counter.FillProperties(fstCounter);
  EXPECT_EQ(counter.ExportCaption(), "Nr.");
  EXPECT_EQ(counter.FCaption, "Fortlaufende Nr.");
  std::string caption;
  // Default captions are looked up by field name, which is the identifier without its "fst" prefix
  // (as FileSelTypeFieldName shows below). An unknown name returns false.
  ASSERT_TRUE(FileSelTypeDefaultFieldCaption("Counter", caption));
  EXPECT_EQ(caption, "Fortlaufende Nr.");
  EXPECT_FALSE(FileSelTypeDefaultFieldCaption("NoSuchField", caption));
  EXPECT_EQ(FileSelTypeFieldName(fstFileSizeBytes), "FileSizeBytes");
}

TEST(FileSel, SavesIdentifierAndLoadsUnknownAsName) {
  TLmMemIniFile ini("");
  TFileSelTypeList list;
  list.AddValue(fstFileSizeBytes);
  list.AddValue(fstChecksumMD5);
  // Each entry goes into its own section, named by the prefix plus a 1-based index, with the
  // identifier under the key "Value".
  list.SaveToIni(ini, "Col");
  EXPECT_EQ(ini.ReadString("Col1", "Value", ""), "fstFileSizeBytes");
  EXPECT_EQ(ini.ReadString("Col2", "Value", ""), "fstChecksumMD5");

  // An unknown identifier in the second section is not dropped on load. The entry stays and takes
  // fstFileNameExtReal instead.
  ini.WriteString("Col2", "Value", "fstSomethingNew");
  TFileSelTypeList loaded;
  loaded.LoadFromIni(ini, "Col");
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded[0]->Value, fstFileSizeBytes);
  EXPECT_EQ(loaded[1]->Value, fstFileNameExtReal);
}

TEST(FileSel, ListEquality) {
  TFileSelTypeList a, b;
  for (auto v : {fstFileExt, fstFileSizeBytes}) {
    a.AddValue(v);
    b.AddValue(v);
  }
  EXPECT_TRUE(a.Equals(b));
  // Equality depends on order and count: swapping two entries or deleting one makes the lists
  // differ.
  b.Exchange(0, 1);
  EXPECT_FALSE(a.Equals(b));
  b.Delete(0);
  EXPECT_FALSE(a.Equals(b));
  TLmObjectList<TFileSel> plain;
  plain.Add(std::make_unique<TFileSel>(fstFileExt));
  plain.Add(std::make_unique<TFileSel>(fstFileSizeBytes));
  EXPECT_FALSE(a.Equals(plain));  // another kind of list equals only itself
  EXPECT_TRUE(a.Equals(a));

  // Assign copies the Value of another entry.
  TFileSel copy;
  copy.Assign(*a[1]);
  EXPECT_EQ(copy.Value, fstFileSizeBytes);
}

}  // namespace
}  // namespace lw
