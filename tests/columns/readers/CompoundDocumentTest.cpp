// Legacy office documents: compound files with summary property sets, built byte by byte.

#include <gtest/gtest.h>

#include <functional>

#include "columns/readers/CompoundFile.h"
#include "columns/readers/DocFixtures.h"
#include "columns/readers/DocInfo.h"
#include "support/TestDir.h"

namespace lw {
namespace {

using readers::GUID_DocumentSummaryInformation;
using readers::GUID_SummaryInformation;
using test::Bytes;
using test::PropertySectionWriter;

// kSI and kDSI are the format ids of the sections in the summary and document summary streams;
// PropertySetStream parses this braced text into the 16 stored bytes.
constexpr const char* kSI = "{F29F85E0-4FF9-1068-AB91-08002B27B3D9}";
constexpr const char* kDSI = "{D5CDD502-2E9C-101B-9397-08002B2CF9AE}";

// Adds a fixed offset in seconds, then scales by 10,000,000 ticks per second, so Unix seconds
// become ticks counted from an earlier epoch; the editing-time value below uses the same scale
// directly.
std::uint64_t FileTimeOfUnix(std::int64_t seconds) {
  return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

// Builds one summary section in code page 1252 with the ids the first test maps: 2 Title, 3
// Subject, 4 Author, 5 Keywords, 6 Comments, 7 Template, 8 LastSavedBy, 9 RevisionNumber, 10
// editing time, 12 Created, 13 LastSaved, 14 to 16 page, word and character counts, 18
// CreatingApplication. Id 11 is left out, so LastPrinted stays unset.
PropertySectionWriter TypicalSummary() {
  PropertySectionWriter s{kSI, {}};
  s.codePage(1252)
      .lpstr(2, "Gr\xFC\xDF" "e")
      .lpstr(3, "Thema")
      .lpstr(4, "Anna")
      .lpstr(5, "eins zwei")
      .lpstr(6, "Zeile 1\r\nZeile 2")
      .lpstr(7, "Normal.dotm")
      .lpstr(8, "Bernd")
      .lpstr(9, "7")
      .fileTime(10, 5400ULL * 10000000ULL + 5000000ULL)  // 90 min and half a second
      .fileTime(12, FileTimeOfUnix(1706695200))         // 2024-01-31 10:00:00 UTC
      .fileTime(13, FileTimeOfUnix(1719828000))         // 2024-07-01 10:00:00 UTC
      .i4(14, 3)
      .i4(15, 250)
      .i4(16, 1400)
      .lpstr(18, "Microsoft Office Word");
  return s;
}

class CompoundDocumentTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& data) { return dir.WriteFile(name, data); }
  // Writes a compound file whose root holds a 600-byte WordDocument stream and the summary stream
  // built from si; the document summary stream is added only when dsi is non-empty. Streams under
  // 4096 bytes land in the mini stream.
  std::string writeDoc(const std::string& name, const std::vector<PropertySectionWriter>& si,
                       const std::vector<PropertySectionWriter>& dsi = {}) {
    std::vector<std::pair<std::string, Bytes>> streams = {{"WordDocument", Bytes(600, 'w')}};
    streams.emplace_back(test::kSummaryStream, test::PropertySetStream(si));
    if (!dsi.empty()) streams.emplace_back(test::kDocSummaryStream, test::PropertySetStream(dsi));
    return write(name, test::CompoundFileWith(streams).data);
  }
  test::TestDir dir;
};

TEST_F(CompoundDocumentTest, ReadsTheSummaryOfALegacyDocument) {
  const auto path = writeDoc("brief.doc", {TypicalSummary()});
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(path, info));
  EXPECT_EQ(info.Title, "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(info.Subject, "Thema");
  EXPECT_EQ(info.Author, "Anna");
  EXPECT_EQ(info.Keywords, "eins zwei");
  EXPECT_EQ(info.Comments, "Zeile 1\r\nZeile 2");
  EXPECT_EQ(info.Template, "Normal.dotm");
  EXPECT_EQ(info.LastSavedBy, "Bernd");
  EXPECT_EQ(info.RevisionNumber, "7");
  EXPECT_EQ(info.EditingTimeSec, 5401);  // half a second rounds away from zero
  // The stored times are UTC and come back as local time: the test time zone is one hour ahead in
  // winter, so 10:00 becomes 11:00, and two hours ahead in summer, so the next line expects 12:00.
  EXPECT_DOUBLE_EQ(info.Created, *TryEncodeDate(2024, 1, 31) + *TryEncodeTime(11, 0, 0));
  EXPECT_DOUBLE_EQ(info.LastSaved, *TryEncodeDate(2024, 7, 1) + *TryEncodeTime(12, 0, 0));
  EXPECT_EQ(info.LastPrinted, 0);
  // No id 11 was written, so the value stays zero and its presence flag is clear.
  EXPECT_FALSE(info.has(difLastPrinted));
  EXPECT_EQ(info.PageCount, 3);
  EXPECT_EQ(info.WordCount, 250);
  EXPECT_EQ(info.CharCount, 1400);
  EXPECT_EQ(info.CreatingApplication, "Microsoft Office Word");
  EXPECT_TRUE(info.has(difTitle) && info.has(difCreated) && info.has(difPageCount));
  EXPECT_TRUE(info.Category.empty());

  // exiftool reads the same file the same way.
  if (auto ex = test::Exiftool(path, {"Title", "Author", "Pages", "Words", "LastModifiedBy"})) {
    const std::vector<std::string> ours = {info.Title, info.Author, "3", "250", info.LastSavedBy};
    EXPECT_EQ(*ex, ours);
  }
}

TEST_F(CompoundDocumentTest, WideStringTitleOnlyInTheFileInfoColumns) {
  PropertySectionWriter si{kSI, {}};
  si.lpwstr(2, "Wide Title").lpstr(4, "Anna");
  const auto path = writeDoc("wide.doc", {si});
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(path, info));
  // GetDocInfo leaves a wide-string title empty, yet GetFileSummaryInfo reads the same id as text;
  // an absent id such as 99 gives an empty string.
  EXPECT_EQ(info.Title, "");
  EXPECT_EQ(info.Author, "Anna");
  EXPECT_EQ(GetFileSummaryInfo(path, GUID_SummaryInformation(), 2), "Wide Title");
  EXPECT_EQ(GetFileSummaryInfo(path, GUID_SummaryInformation(), 4), "Anna");
  EXPECT_EQ(GetFileSummaryInfo(path, GUID_SummaryInformation(), 99), "");
}

TEST_F(CompoundDocumentTest, EightBitStringsFollowTheSetsCodePage) {
  const struct {
    std::uint16_t codePage;
    Bytes stored;
    std::string expected;
  } cases[] = {
      {1252, "\x80 5", "\xE2\x82\xAC 5"},
      {65001, "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
      {1200, test::Utf16("wide"), "wide"},
  };
  // Each case rewrites cp.doc: under 1252 the high byte is converted to its UTF-8 form, 65001
  // passes UTF-8 through unchanged, and under 1200 the 8-bit string property holds UTF-16 LE bytes
  // that are converted.
  for (const auto& c : cases) {
    PropertySectionWriter si{kSI, {}};
    si.codePage(c.codePage).lpstr(2, c.stored);
    const auto path = writeDoc("cp.doc", {si});
    TOfficeDocInfo info;
    ASSERT_TRUE(GetDocInfo(path, info)) << c.codePage;
    EXPECT_EQ(info.Title, c.expected) << c.codePage;
  }
}

TEST_F(CompoundDocumentTest, NoSummaryPropertiesMeansNotLoaded) {
  PropertySectionWriter si{kSI, {}};
  si.codePage(1252).i4(17, 5);  // property 17 alone is not a document property we take
  TOfficeDocInfo info;
  // With only the code page and id 17 the call still succeeds; a section holding nothing but the
  // code page fails, and so does a compound file without any summary stream.
  EXPECT_TRUE(GetDocInfo(writeDoc("only17.doc", {si}), info));
  PropertySectionWriter empty{kSI, {}};
  empty.codePage(1252);
  EXPECT_FALSE(GetDocInfo(writeDoc("empty.doc", {empty}), info));
  const auto noSummary = write("none.xls", test::CompoundFileWith({{"Workbook", "x"}}).data);
  EXPECT_FALSE(GetDocInfo(noSummary, info));
}

TEST_F(CompoundDocumentTest, FileInfoPropertiesInOnePass) {
  PropertySectionWriter dsi{kDSI, {}};
  dsi.codePage(1252).lpstr(2, "Berichte");
  // Category comes from id 2 of the document summary section and the rest from TypicalSummary;
  // Source stays empty because no written property supplies it.
  const auto path = writeDoc("cat.doc", {TypicalSummary()}, {dsi});
  TFileInfoProperties props;
  ASSERT_TRUE(GetFileInfoProperties(path, props));
  EXPECT_EQ(props.Title, "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(props.Subject, "Thema");
  EXPECT_EQ(props.Category, "Berichte");
  EXPECT_EQ(props.Keywords, "eins zwei");
  EXPECT_EQ(props.Author, "Anna");
  EXPECT_EQ(props.RevisionNumber, "7");
  EXPECT_EQ(props.Source, "");
  EXPECT_EQ(GetFileSummaryInfo(path, GUID_DocumentSummaryInformation(), 2), "Berichte");
  // Not a compound file: empty, no error raised.
  const auto text = write("plain.doc", "just text");
  EXPECT_FALSE(GetFileInfoProperties(text, props));
  EXPECT_EQ(GetFileSummaryInfo(text, GUID_SummaryInformation(), 2), "");
}

TEST_F(CompoundDocumentTest, LargeStreamsUseTheRegularSectorChain) {
  PropertySectionWriter si = TypicalSummary();
  si.lpstr(6, Bytes(6000, 'c'));  // pushes the stream above the mini-stream cutoff
  const auto lay = test::CompoundFileWith({{test::kSummaryStream, test::PropertySetStream({si})}});
  ASSERT_TRUE(lay.largeStreamStart.count(test::kSummaryStream));
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(write("big.doc", lay.data), info));
  EXPECT_EQ(info.Comments, std::string(6000, 'c'));
  EXPECT_EQ(info.Author, "Anna");
}

TEST_F(CompoundDocumentTest, DamagedContainersGiveEmptyValuesAndADiagnostic) {
  PropertySectionWriter si = TypicalSummary();
  si.lpstr(6, Bytes(6000, 'c'));
  const auto lay = test::CompoundFileWith({{test::kSummaryStream, test::PropertySetStream({si})}});
  // first is the stream's first regular sector. The allocation table fills sector 0, which starts
  // at file offset 512, so the table entry for sector n lies at 512 + 4 * n.
  const std::uint32_t first = lay.largeStreamStart.at(test::kSummaryStream);
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* code;
  };
  // In order: the chain's third sector is linked back to its first; the first sector's link points
  // far beyond the file; the last 1500 bytes, which belong to the large stream, are cut; the first
  // directory sector at header offset 48 is made huge; the table sector count at offset 44 exceeds
  // the file; the sector shift at offset 30 becomes 31; only the header remains.
  const Case cases[] = {
      {"chain loops back", [&](Bytes& b) { test::PutU32(b, 512 + 4 * (first + 2), first); },
       "cfb.chain-cycle"},
      {"chain leaves the file", [&](Bytes& b) { test::PutU32(b, 512 + 4 * first, 0x00FFFFFF); },
       "cfb.bad-chain"},
      {"truncated", [&](Bytes& b) { b.resize(b.size() - 1500); }, ""},
      {"directory out of range", [&](Bytes& b) { test::PutU32(b, 48, 0x7FFFFFF0); }, ""},
      {"table larger than file", [&](Bytes& b) { test::PutU32(b, 44, 0x10000000); }, "cfb.header"},
      {"bad sector size", [&](Bytes& b) { test::PutU16(b, 30, 31); }, "cfb.header"},
      {"header only", [&](Bytes& b) { b.resize(512); }, ""},
  };
  for (const auto& c : cases) {
    Bytes data = lay.data;
    c.damage(data);
    const auto path = write("damaged.doc", data);
    TOfficeDocInfo info;
    // A stale title must be cleared even when reading fails.
    info.Title = "stale";
    ReadDiagnostic diag;
    EXPECT_FALSE(GetDocInfo(path, info, &diag)) << c.name;
    EXPECT_TRUE(info.Title.empty()) << c.name;
    EXPECT_FALSE(diag.ok()) << c.name;
    EXPECT_EQ(diag.file, path) << c.name;
    // An empty code only requires that some diagnostic is reported, not which one.
    if (*c.code) {
      EXPECT_EQ(diag.code, c.code) << c.name;
    }
  }
}

TEST_F(CompoundDocumentTest, ZippedExtensionWithLegacyContentAndMissingFiles) {
  // A legacy document saved with a new extension is still read by its content.
  const auto path = writeDoc("renamed.docx", {TypicalSummary()});
  TOfficeDocInfo info;
  EXPECT_TRUE(GetDocInfo(path, info));
  EXPECT_EQ(info.Author, "Anna");
  ReadDiagnostic diag;
  // A missing file reports io.open; a short text file is rejected without its diagnostic being
  // checked.
  EXPECT_FALSE(GetDocInfo(dir / "missing.doc", info, &diag));
  EXPECT_EQ(diag.code, "io.open");
  EXPECT_FALSE(GetDocInfo(dir.WriteFile("x.txt", "abc"), info));
}

}  // namespace
}  // namespace lw
