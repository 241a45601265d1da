// Document and version-resource columns through the column context, the text forms they use,
// and the services a search run gets from the default factory.

#include "columns/ReaderAdapters.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "columns/ReaderAdapterSupport.h"
#include "columns/readers/DocFixtures.h"
#include "platform/FileIcons.h"
#include "platform/MimeTypes.h"
#include "support/Tools.h"

namespace lw {
namespace {

using test::PropertySectionWriter;

// Format identifiers of the two property sections. The documents below are built with kSI in the
// summary stream and kDSI in the document summary stream.
constexpr const char* kSI = "{F29F85E0-4FF9-1068-AB91-08002B27B3D9}";
constexpr const char* kDSI = "{D5CDD502-2E9C-101B-9397-08002B2CF9AE}";

std::string DocFixture(const std::string& name) {
  return test::SourceDir() + "/tests/fixtures/documents/" + name;
}

// Turns Unix seconds into the tick count the property writer stores: a fixed offset, then
// 10,000,000 ticks per second. That is the same scale the editing time of 3725 seconds is written
// with below.
std::uint64_t FileTimeOfUnix(std::int64_t seconds) {
  return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

// The expected vectors below list their values in exactly this column order.
const std::vector<TFileSelType> kOfficeColumns = {
    fstOfficeTitle,          fstOfficeSubject,       fstOfficeAuthor,     fstOfficeKeywords,
    fstOfficeComments,       fstOfficeCategory,      fstOfficeTemplate,   fstOfficeLastSavedBy,
    fstOfficeRevisionNumber, fstOfficeEditingTimeSec, fstOfficeLastPrinted, fstOfficePageCount,
    fstOfficeWordCount,      fstOfficeCharCount,     fstOfficeCreatingApplication,
    fstOfficePageSizes,      fstOfficeCreateTime,    fstOfficeCreateDate, fstOfficeModifyTime,
    fstOfficeModifyDate};

// Each line break (CR LF, LF or a lone CR) becomes ", ". A comma just before a break gets only its
// blank, and empty lines stay as empty parts. One final break is dropped, so "a\n\n" still ends in
// an empty part.
TEST(ReaderAdapterText, JoinLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"eine Zeile", "eine Zeile"},
      {"a\r\nb\nc\rd", "a, b, c, d"},
      {"a,\nb", "a, b"},          // a comma gets its blank
      {"a, \r\nb", "a, b"},       // ", " already there
      {"a\n\nb", "a, , b"},       // blank lines stay as empty parts
      {"a\r\n", "a"},             // a final line break adds nothing
      {"a\n\n", "a, "},
      {"\nb", ", b"},
      {"x\r\r\ny", "x, , y"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(JoinLines(in), want) << in;
}

// Seconds round to whole minutes, with halves rounding away from zero, and are shown as
// hours:minutes. For example, 3725 s is 62.08 min, giving 1:02; 7530 s is 125.5 min, giving 2:06;
// -90 s is -1.5 min, giving -0:02. Even INT_MAX seconds fit, and the separator comes from
// TimeSeparator.
TEST(ReaderAdapterText, EditingTimeRoundsToMinutes) {
  const FormatSettings fs = FormatSettings::German();
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0:00"},     {29, "0:00"},     {30, "0:01"},       {3725, "1:02"},
      {5400, "1:30"},  {7530, "2:06"},   {90000, "25:00"},   {-90, "-0:02"},
      {2147483647, "596523:14"},
  };
  for (const auto& [seconds, want] : cases) EXPECT_EQ(EditingTimeText(seconds, fs), want) << seconds;
  FormatSettings dot = fs;
  dot.TimeSeparator = ".";
  EXPECT_EQ(EditingTimeText(3725, dot), "1.02");
}

// A readable EXIF date is shown in German form with an ISO-style sort key. An empty, all-zero or
// unparsable date shows nothing but sorts as 1899-12-30 00:00:00. A file with no EXIF data sorts
// as "0", so the two cases sort apart.
TEST(ReaderAdapterText, PhotoDateAndItsSortKey) {
  const FormatSettings fs = FormatSettings::German();
  struct Case {
    bool haveExif;
    const char* text;
    const char* value;
    const char* plain;
  };
  const Case cases[] = {
      {true, "2003:11:23 18:07:37", "23.11.2003 18:07:37", "2003-11-23 18:07:37"},
      {true, "", "", "1899-12-30 00:00:00"},
      {true, "0000:00:00 00:00:00", "", "1899-12-30 00:00:00"},  // cameras without a clock
      {true, "gestern", "", "1899-12-30 00:00:00"},
      {false, "", "", "0"},
  };
  for (const Case& c : cases) {
    std::string plain, value;
    ExifPhotoDateColumn(c.haveExif, c.text, fs, plain, value);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(plain, c.plain) << c.text;
  }
}

class DocumentColumnsTest : public ::testing::Test {
 protected:
  test::TestDir dir;
  test::ReaderContext ctx;
};

// Builds a legacy compound document with both property sets and reads every office column after a
// single Begin.
TEST_F(DocumentColumnsTest, LegacyDocumentReadOnceForAllColumns) {
  PropertySectionWriter si{kSI, {}};
  si.codePage(1252)
      .lpstr(2, "Angebot")
      .lpstr(3, "Thema")
      .lpstr(4, "Anna")
      .lpstr(5, "eins zwei")
      .lpstr(6, "Zeile 1\r\nZeile 2,\nZeile 3")
      .lpstr(7, "Normal.dotm")
      .lpstr(8, "Bernd")
      .lpstr(9, "7")
      .fileTime(10, 3725ULL * 10000000ULL)
      .fileTime(11, FileTimeOfUnix(1710491400))  // 2024-03-15 08:30:00 UTC
      .fileTime(12, FileTimeOfUnix(1706695200))  // 2024-01-31 10:00:00 UTC
      .fileTime(13, FileTimeOfUnix(1719828000))  // 2024-07-01 10:00:00 UTC
      .i4(14, 3)
      .i4(15, 250)
      .i4(16, 1400)
      .lpstr(18, "Microsoft Office Word");
  PropertySectionWriter dsi{kDSI, {}};
  dsi.codePage(1252).lpstr(2, "Vertrieb");
  const std::string path = dir.WriteFile(
      "angebot.doc", test::CompoundFileWith({{"WordDocument", std::string(600, 'w')},
                                             {test::kSummaryStream, test::PropertySetStream({si})},
                                             {test::kDocSummaryStream, test::PropertySetStream({dsi})}})
                         .data);
  ctx.Begin(path);
  // Asking for the title first reads the file. The category then has to come from the second
  // property set of that same read.
  EXPECT_EQ(ctx.Col(fstOfficeTitle), "Angebot");
  // The category lives in the document summary set only.
  EXPECT_EQ(ctx.Col(fstOfficeCategory), "Vertrieb");
  // Every further column answers from what was read: the file may be gone by now.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  // The comments value shows JoinLines at work, and the editing time of 3725 s rounds to 1:02. The
  // dates are local times: one hour after the UTC moments in the winter dates and two hours after
  // in July. The page sizes are empty, since the property sets hold none.
  const std::vector<std::string> want = {
      "Angebot", "Thema", "Anna", "eins zwei", "Zeile 1, Zeile 2, Zeile 3", "Vertrieb",
      "Normal.dotm", "Bernd", "7", "1:02", "15.03.2024 09:30:00", "3", "250", "1400",
      "Microsoft Office Word", "", "11:00:00", "31.01.2024", "12:00:00", "01.07.2024"};
  EXPECT_EQ(ctx.Cols(kOfficeColumns), want);

  struct Plain {
    TFileSelType column;
    const char* plain;
  };
  // Only the date and time columns fill a sort key, in ISO form. Text and count columns leave
  // plain empty.
  for (const Plain& p : {Plain{fstOfficeLastPrinted, "2024-03-15 09:30:00"},
                         Plain{fstOfficeCreateTime, "11:00:00"}, Plain{fstOfficeCreateDate, "2024-01-31"},
                         Plain{fstOfficeModifyTime, "12:00:00"}, Plain{fstOfficeModifyDate, "2024-07-01"},
                         Plain{fstOfficeTitle, ""}, Plain{fstOfficePageCount, ""}}) {
    std::string plain;
    ctx.Col(p.column, &plain);
    EXPECT_EQ(plain, p.plain) << FileSelTypeToStr(p.column);
  }
  // Loaded confirms the document reader was the one that answered.
  EXPECT_EQ(ctx.State(ReaderKind::Document), LoadState::Loaded);
}

TEST_F(DocumentColumnsTest, MomentsThatAreNotStoredStayEmpty) {
  // A PDF without an information dictionary: no dates, the counts show 0, the page facts show.
  ctx.Begin(dir.WriteFile("blank.pdf", test::Pdf({}, {{"0 0 595.28 841.89", 0}, {"0 0 841.89 595.28", 0}})));
  // Page sizes are in millimetres, taken from each media box in points: 595.28 by 841.89 gives 210
  // x 297, and the turned box gives 297 x 210. Counts show 0 and the editing time shows 0:00 even
  // though nothing is stored, while text and date columns stay empty.
  const std::vector<std::string> want = {"", "", "", "", "", "", "", "", "", "0:00", "", "2", "0",
                                         "0", "", "210 x 297, 297 x 210", "", "", "", ""};
  EXPECT_EQ(ctx.Cols(kOfficeColumns), want);
  std::string plain;
  EXPECT_EQ(ctx.Col(fstOfficeCreateDate, &plain), "");
  // A missing document date leaves the sort key empty too, unlike the placeholder the EXIF photo
  // date uses.
  EXPECT_EQ(plain, "");

  // Moments beyond the year 9999, as damaged files store them, show nothing either.
  PropertySectionWriter si{kSI, {}};
  si.codePage(1252).lpstr(2, "Zukunft").fileTime(11, ~0ULL).fileTime(12, 0x7FFFFFFFFFFFFFFFULL);
  ctx.Begin(dir.WriteFile("zukunft.doc", test::CompoundFileWith({{test::kSummaryStream, test::PropertySetStream({si})}}).data));
  // The title still reads, so out-of-range times empty only their own columns.
  EXPECT_EQ(ctx.Cols({fstOfficeTitle, fstOfficeLastPrinted, fstOfficeCreateDate, fstOfficeCreateTime}),
            (std::vector<std::string>{"Zukunft", "", "", ""}));
}

TEST_F(DocumentColumnsTest, PdfDatesAndOpenDocumentDurations) {
  // The <br> in the PDF keywords comes back as a line break, which the keywords column keeps
  // instead of joining with ", ".
  ctx.Begin(dir.WriteFile("datum.pdf", test::Pdf({{"CreationDate", "(D:20240131)"},
                                                  {"ModDate", "(D:20240201103000+01'00')"},
                                                  {"Keywords", "(eins<br>zwei)"}},
                                                 {{"0 0 595.28 841.89", 0}})));
  EXPECT_EQ(ctx.Cols({fstOfficeCreateDate, fstOfficeCreateTime, fstOfficeModifyDate,
                      fstOfficeModifyTime, fstOfficeKeywords}),
            (std::vector<std::string>{"31.01.2024", "01:01:01", "01.02.2024", "10:30:00", "eins\nzwei"}));

  const std::string odt = dir / "brief.odt";
  // PT2H5M30S is 7530 s and rounds to 2:06, the same as the EditingTimeText case. The two-line
  // description fills the comments column, and the category, absent from meta.xml, stays empty.
  test::WriteZip(odt, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                       {"meta.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta xmlns:office="o" xmlns:meta="m" xmlns:dc="d">
<office:meta><dc:title>Brief</dc:title><dc:description>Erste Zeile
Zweite Zeile</dc:description><meta:editing-duration>PT2H5M30S</meta:editing-duration>
</office:meta></office:document-meta>)"}});
  ctx.Begin(odt);
  EXPECT_EQ(ctx.Cols({fstOfficeTitle, fstOfficeEditingTimeSec, fstOfficeComments, fstOfficeCategory}),
            (std::vector<std::string>{"Brief", "2:06", "Erste Zeile, Zweite Zeile", ""}));
}

// Fixed expected values for two fixture files, then a cross-check of the PDF and the spreadsheet
// against exiftool when it can run.
TEST_F(DocumentColumnsTest, RealFilesAgreeWithExiftool) {
  const std::string pdf = DocFixture("shared-mime-info.pdf");
  const std::string xlsx = DocFixture("openpyxl-properties.xlsx");
  ctx.Begin(xlsx);
  const auto xlsxCols = ctx.Cols({fstOfficeTitle, fstOfficeAuthor, fstOfficeSubject, fstOfficeKeywords});
  EXPECT_EQ(xlsxCols, (std::vector<std::string>{"Inventar 2024", "Veltrum Test", "Lager", "inventur lager"}));
  ctx.Begin(pdf);
  const auto pdfCols = ctx.Cols({fstOfficePageCount, fstOfficeCreatingApplication, fstOfficeLastSavedBy,
                                 fstOfficeCreateDate, fstOfficeCreateTime});
  EXPECT_EQ(pdfCols[0], "17");

  const auto ex = test::Exiftool(pdf, {"PageCount", "Creator", "Producer", "CreateDate"});
  // Without exiftool, the cross-check is handed to LW_MISSING_TOOL; the PDF page count above is
  // checked either way.
  if (!ex) LW_MISSING_TOOL("exiftool", "libimage-exiftool-perl");
  EXPECT_EQ(pdfCols[0], (*ex)[0]);
  EXPECT_EQ(pdfCols[1], (*ex)[1]);
  EXPECT_EQ(pdfCols[2], (*ex)[2]);
  // exiftool writes "YYYY:MM:DD HH:MM:SS" and the zone; the column shows the stored moment.
  const std::string& d = (*ex)[3];
  ASSERT_GE(d.size(), 19u);
  // Rebuilds the column's date form from exiftool's text by position: characters 8–9 give the day,
  // 5–6 the month, 0–3 the year and 11–18 the time.
  EXPECT_EQ(pdfCols[3], d.substr(8, 2) + "." + d.substr(5, 2) + "." + d.substr(0, 4));
  EXPECT_EQ(pdfCols[4], d.substr(11, 8));
  const auto exX = test::Exiftool(xlsx, {"Title", "Creator", "Subject", "Keywords"});
  ASSERT_TRUE(exX);
  EXPECT_EQ(xlsxCols, *exX);
}

// Version-resource columns, in the order the expected vectors use.
const std::vector<TFileSelType> kVersionColumns = {
    fstVerCompanyName,      fstVerFileDescription, fstVerFileVersion,    fstVerInternalName,
    fstVerCopyright,        fstVerTrademarks,      fstVerOriginalFileName, fstVerProductName,
    fstVerProductVersion,   fstVerComments,        fstVerFileFunction};

TEST_F(DocumentColumnsTest, VersionResourceOfPrograms) {
  ctx.Begin(DocFixture("mono-Accessibility.dll"));
  const auto cols = ctx.Cols(kVersionColumns);
  // The trademarks column reads a single blank rather than an empty string. fstVerFileFunction
  // gives the kind of file, here "DLL".
  EXPECT_EQ(cols, (std::vector<std::string>{
                      "Mono development team", "Accessibility.dll", "4.6.57.0", "Accessibility",
                      "(c) Various Mono authors", " ", "Accessibility.dll",
                      "Mono Common Language Infrastructure", "4.6.57.0", "Accessibility.dll", "DLL"}));
  if (const auto ex = test::Exiftool(DocFixture("mono-Accessibility.dll"),
                                     {"CompanyName", "FileDescription", "FileVersion", "InternalName",
                                      "LegalCopyright", "OriginalFileName", "ProductName"})) {
    // exiftool's fields match indices 0 to 4, 6 and 7. Trademarks and the last three columns are
    // not compared.
    EXPECT_EQ(*ex, (std::vector<std::string>{cols[0], cols[1], cols[2], cols[3], cols[4], cols[6], cols[7]}));
  }

  // A program without a version resource, and a file of another kind, leave them empty.
  for (const std::string& path : {DocFixture("nsis-modern.exe"), DocFixture("openpyxl-properties.xlsx")}) {
    // Both the installer without a version resource and the spreadsheet leave all eleven columns
    // empty.
    ctx.Begin(path);
    EXPECT_EQ(ctx.Cols(kVersionColumns), std::vector<std::string>(kVersionColumns.size())) << path;
  }
  // A renamed text file with a program's extension.
  ctx.Begin(dir.WriteFile("setup.exe", "MZ but nothing else"));
  // A file holding only the "MZ" start: the version reader is tried and fails, so its state is
  // NotAvailable rather than NotTried.
  EXPECT_EQ(ctx.Col(fstVerFileFunction), "");
  EXPECT_EQ(ctx.State(ReaderKind::VersionInfo), LoadState::NotAvailable);
}

// One DefaultColumnServices gives the MIME and icon services, both callbacks, and one reader per
// ReaderKind. The set size and the vector size together rule out a duplicate kind.
TEST(DefaultColumnServices, OneCallGivesEveryServiceAndReader) {
  DefaultColumnServices services;
  ColumnServices made = services.Make();
  // made points at the services object's own MIME and icon instances, so that object has to
  // outlive whatever Make returned.
  EXPECT_EQ(made.Mime, &services.Mime());
  EXPECT_EQ(made.Icons, &services.Icons());
  EXPECT_TRUE(made.LinkDescription);
  EXPECT_TRUE(made.FileInfoValue);
  std::set<ReaderKind> kinds;
  for (const auto& r : made.Readers) kinds.insert(r->Kind());
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kReaderKindCount));
  EXPECT_EQ(made.Readers.size(), static_cast<std::size_t>(kReaderKindCount));
  // Every column of the catalogue has at most one reader.
  for (int c = fstNone; c <= fstFileInfoRevNumber; ++c) {
    // Every ordinal from fstNone to fstFileInfoRevNumber is asked of every reader, and at most one
    // reader may claim each column.
    int providers = 0;
    for (const auto& r : made.Readers) providers += r->Provides(static_cast<TFileSelType>(c)) ? 1 : 0;
    EXPECT_LE(providers, 1) << c;
  }

  // A run over a shortcut and a photo, with the run's settings as a search run makes them.
  test::TestDir dir;
  // A shortcut with a description and a photo, each of which should fill only its own columns.
  dir.WriteFile("start.lnk", test::ShellLink("Mein Kommentar", "C:\\app.exe", "", true));
  dir.WriteFile("foto.jpg", dir.ReadFile(test::SourceDir() + "/tests/fixtures/media/nikon_d2h.jpg"));
  ColumnRunSettings run;
  run.Columns = {fstFileType, fstLinkDesc, fstImageWidth, fstEXIFCamera};
  // The context is built the way a search run builds it, with the run's columns and a fresh call
  // to Make.
  FileColumnContext ctx(run, services.Make());
  UniqueFd fd = OpenDirPath(dir.Path());
  struct Case {
    const char* name;
    const char* type;  // nullptr: any description
    std::vector<std::string> values;
  };
  for (const Case& c : {Case{"start.lnk", nullptr, {"Mein Kommentar", "", ""}},
                        Case{"foto.jpg", "JPEG-Bild", {"", "500", "NIKON CORPORATION D2H"}}}) {
    // Each entry is stat'ed through the folder's descriptor and handed to BeginFile, as the walk
    // does.
    FileEntry e;
    e.Name = c.name;
    e.DirFd = fd.Get();
    StatEntry(fd.Get(), e);
    ctx.BeginFile(dir.Path(), e);
    std::string plain, value;
    ctx.PrintCol(fstFileType, plain, value);
    // The photo's type text is fixed; for the shortcut, only the presence of a description is
    // checked.
    if (c.type) { EXPECT_EQ(value, c.type); }
    else EXPECT_FALSE(value.empty()) << c.name;
    std::vector<std::string> got;
    for (TFileSelType col : {fstLinkDesc, fstImageWidth, fstEXIFCamera}) {
      ctx.PrintCol(col, plain, value);
      got.push_back(value);
    }
    // The shortcut gives no picture values, and the photo gives no link description.
    EXPECT_EQ(got, c.values) << c.name;
    // EndFile closes each file before the next BeginFile, matching what ReaderContext::Begin does.
    ctx.EndFile();
  }
}

}  // namespace
}  // namespace lw
