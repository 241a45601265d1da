// Zipped XML office files and OpenDocument files, built with libzip.

#include <gtest/gtest.h>

#include "columns/readers/DocFixtures.h"
#include "columns/readers/DocInfo.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Core properties in the zipped office layout: the title holds an XML entity, the author a
// non-ASCII letter, and both a revision and a version element are given.
const char* kCore = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<dc:title>Jahresbericht &amp; Ausblick</dc:title><dc:subject>Finanzen</dc:subject>
<dc:creator>Anna Älter</dc:creator><cp:keywords>bilanz</cp:keywords>
<dc:description>eins</dc:description><cp:category>Berichte</cp:category>
<cp:lastModifiedBy>Bernd</cp:lastModifiedBy><cp:revision>4</cp:revision><cp:version>2.1</cp:version>
<cp:lastPrinted>2023-12-01T08:00:00</cp:lastPrinted>
<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-31T09:00:00Z</dcterms:created>
<dcterms:modified xsi:type="dcterms:W3CDTF">2024-02-01T10:11:12Z</dcterms:modified>
</cp:coreProperties>)";

// Extended properties; TotalTime is counted in minutes.
const char* kApp = R"(<?xml version="1.0" encoding="UTF-8"?>
<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">
<Template>Normal.dotm</Template><TotalTime>90</TotalTime><Pages>12</Pages><Words>3456</Words>
<Characters>20001</Characters><Application>Microsoft Office Word</Application></Properties>)";

TEST(ZippedDocumentTest, CoreAndExtendedProperties) {
  test::TestDir dir;
  const auto path = dir / "bericht.docx";
  // The archive also carries a content-types part, as an office package does; the reader must find
  // both property parts by their paths.
  test::WriteZip(path, {{"[Content_Types].xml", "<Types/>"},
                        {"docProps/core.xml", kCore},
                        {"docProps/app.xml", kApp}});
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(path, info));
  // The &amp; entity must be decoded to a single ampersand.
  EXPECT_EQ(info.Title, "Jahresbericht & Ausblick");
  EXPECT_EQ(info.Subject, "Finanzen");
  EXPECT_EQ(info.Author, "Anna \xC3\x84lter");
  EXPECT_EQ(info.Keywords, "bilanz");
  EXPECT_EQ(info.Comments, "eins");
  EXPECT_EQ(info.Category, "Berichte");
  EXPECT_EQ(info.LastSavedBy, "Bernd");
  EXPECT_EQ(info.RevisionNumber, "2.1");  // the version element, not the revision count
  // LastPrinted has no zone mark and is taken as written, while created and modified end in Z and
  // are expected one hour later than written, so these checks depend on how the reader converts
  // marked times.
  EXPECT_DOUBLE_EQ(info.LastPrinted, *TryEncodeDate(2023, 12, 1) + *TryEncodeTime(8, 0, 0));
  EXPECT_DOUBLE_EQ(info.Created, *TryEncodeDate(2024, 1, 31) + *TryEncodeTime(10, 0, 0));
  EXPECT_DOUBLE_EQ(info.LastSaved, *TryEncodeDate(2024, 2, 1) + *TryEncodeTime(11, 11, 12));
  EXPECT_EQ(info.Template, "Normal.dotm");
  EXPECT_EQ(info.EditingTimeSec, 5400);  // 90 minutes: shown as 1:30
  EXPECT_EQ(info.PageCount, 12);
  EXPECT_EQ(info.WordCount, 3456);
  EXPECT_EQ(info.CharCount, 20001);
  EXPECT_EQ(info.CreatingApplication, "Microsoft Office Word");
}

TEST(ZippedDocumentTest, MissingPartsAndLetterCase) {
  test::TestDir dir;
  // No app.xml; element names in another letter case still match.
  const auto path = dir / "kurz.xlsx";
  // Only core.xml is present, and its element names and prefixes are written in capitals.
  test::WriteZip(path, {{"docProps/core.xml",
                         "<CP:COREPROPERTIES xmlns:CP='x' xmlns:DC='y'><DC:TITLE>T</DC:TITLE>"
                         "<dc:creator>A</dc:creator></CP:COREPROPERTIES>"}});
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(path, info));
  EXPECT_EQ(info.Title, "T");
  EXPECT_EQ(info.Author, "A");
  // With no app.xml the counts stay zero, and has() reports the page count as not set, which tells
  // a missing value from a real zero.
  EXPECT_EQ(info.PageCount, 0);
  EXPECT_EQ(info.EditingTimeSec, 0);
  EXPECT_FALSE(info.has(difPageCount));

  // An archive without any property part still loads; broken XML reads as empty.
  const auto bare = dir / "bare.pptx";
  // The same info object is reused, so the empty Title after this call shows the "T" from the
  // first file did not carry over; the unclosed title and the non-numeric Pages read as empty and
  // zero while the call still returns true.
  test::WriteZip(bare, {{"docProps/core.xml", "<cp:coreProperties><dc:title>unclosed"},
                        {"docProps/app.xml", "<Properties><Pages>x</Pages></Properties>"}});
  ASSERT_TRUE(GetDocInfo(bare, info));
  EXPECT_EQ(info.Title, "");
  EXPECT_EQ(info.PageCount, 0);

  // Not an archive at all.
  ReadDiagnostic diag;
  // The text starts with the zip local-header signature but is no valid archive, so the call fails
  // and fills the diagnostic.
  EXPECT_FALSE(GetDocInfo(dir.WriteFile("fake.docx", "PK\x03\x04 not really"), info, &diag));
  EXPECT_FALSE(diag.ok());
}

// OpenDocument keeps its properties in meta.xml, under other element names than the office layout.
TEST(ZippedDocumentTest, OpenDocumentMeta) {
  test::TestDir dir;
  const auto path = dir / "brief.odt";
  test::WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                        {"meta.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta xmlns:office="o" xmlns:meta="m" xmlns:dc="d" xmlns:xlink="l">
<office:meta><meta:initial-creator>Anna</meta:initial-creator><dc:creator>Bernd</dc:creator>
<dc:title>Brief</dc:title><dc:subject>Gruss</dc:subject><meta:keyword>k1</meta:keyword>
<dc:description>d</dc:description><meta:template xlink:title="Vorlage A" xlink:href="a.ott"/>
<meta:editing-cycles>5</meta:editing-cycles><meta:editing-duration>PT2H5M30S</meta:editing-duration>
<meta:creation-date>2024-01-31T09:15:00.123</meta:creation-date><dc:date>2024-02-01T10:00:00</dc:date>
<meta:document-statistic meta:page-count="2" meta:word-count="300" meta:character-count="1800"/>
<meta:generator>LibreOffice/7.4</meta:generator></office:meta></office:document-meta>)"}});
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(path, info));
  EXPECT_EQ(info.Title, "Brief");
  EXPECT_EQ(info.Subject, "Gruss");
  // The initial creator becomes Author and dc:creator becomes LastSavedBy.
  EXPECT_EQ(info.Author, "Anna");
  EXPECT_EQ(info.LastSavedBy, "Bernd");
  EXPECT_EQ(info.Keywords, "k1");
  EXPECT_EQ(info.Comments, "d");
  // Template comes from the xlink:title attribute, not from the href.
  EXPECT_EQ(info.Template, "Vorlage A");
  // Here the editing-cycles count becomes RevisionNumber.
  EXPECT_EQ(info.RevisionNumber, "5");
  // PT2H5M30S is 2 x 3600 + 5 x 60 + 30 = 7530 seconds.
  EXPECT_EQ(info.EditingTimeSec, 7530);
  // The .123 fraction after the seconds is not kept: the expected value has whole seconds only,
  // and EXPECT_DOUBLE_EQ allows only rounding-level differences.
  EXPECT_DOUBLE_EQ(info.Created, *TryEncodeDate(2024, 1, 31) + *TryEncodeTime(9, 15, 0));
  EXPECT_DOUBLE_EQ(info.LastSaved, *TryEncodeDate(2024, 2, 1) + *TryEncodeTime(10, 0, 0));
  // The three counts come from attributes of the single document-statistic element.
  EXPECT_EQ(info.PageCount, 2);
  EXPECT_EQ(info.WordCount, 300);
  EXPECT_EQ(info.CharCount, 1800);
  EXPECT_EQ(info.CreatingApplication, "LibreOffice/7.4");
  // meta.xml has no category, so Category stays empty.
  EXPECT_EQ(info.Category, "");

  // Without meta.xml the file still counts as read; a file that is no archive does not.
  const auto noMeta = dir / "leer.ods";
  // An archive holding only content.xml still counts as read.
  test::WriteZip(noMeta, {{"content.xml", "<x/>"}});
  EXPECT_TRUE(GetDocInfo(noMeta, info));
  // Plain text under an OpenDocument extension is no archive and fails.
  EXPECT_FALSE(GetDocInfo(dir.WriteFile("kaputt.odp", "nope"), info));
}

// A spreadsheet written by another tool checks the reader on a real file; the exiftool comparison
// runs only if exiftool is installed.
TEST(ZippedDocumentTest, RealSpreadsheetAgreesWithExiftool) {
  const auto path = test::SourceDir() + "/tests/fixtures/documents/openpyxl-properties.xlsx";
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(path, info));
  EXPECT_EQ(info.Title, "Inventar 2024");
  EXPECT_EQ(info.Author, "Veltrum Test");
  if (auto ex = test::Exiftool(path, {"Title", "Creator", "Keywords", "Subject", "Application"})) {
    const std::vector<std::string> ours = {info.Title, info.Author, info.Keywords, info.Subject,
                                           info.CreatingApplication};
    EXPECT_EQ(*ex, ours);
  }
}

}  // namespace
}  // namespace lw
