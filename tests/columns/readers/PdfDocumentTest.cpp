// PDF document information through qpdf.

#include <gtest/gtest.h>

#include "columns/readers/DocFixtures.h"
#include "columns/readers/DocInfo.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Sums the encoded date and time of day into one TDateTime.
TDateTime At(int y, int mo, int d, int h, int mi, int s) {
  return *TryEncodeDate(y, mo, d) + *TryEncodeTime(h, mi, s);
}

TEST(PdfDocumentTest, InformationDictionaryAndPageSizes) {
  test::TestDir dir;
  // Escaped parentheses are unescaped, the lower-case author key still matches, its hex UTF-16
  // string is converted to UTF-8, and <br> in either case becomes a newline.
  const auto path = dir.WriteFile(
      "bericht.pdf",
      test::Pdf({{"Title", "(Quartal \\(Q1\\))"},
                 {"author", "<FEFF0041006E006E0061>"},  // UTF-16 text string, key in lower case
                 {"Subject", "(Thema)"},
                 {"Keywords", "(eins<br>zwei<BR>drei)"},
                 {"Creator", "(Writer)"},
                 {"Producer", "(LibreOffice 7.4)"},
                 {"CreationDate", "(D:20240131)"},
                 {"ModDate", "(D:20240201103000+01'00')"}},
                {{"0 0 595.28 841.89", 0}, {"0 0 595.28 841.89", 0}, {"0 0 595.28 841.89", 90}}));
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(path, info));
  EXPECT_EQ(info.Title, "Quartal (Q1)");
  EXPECT_EQ(info.Author, "Anna");
  EXPECT_EQ(info.Subject, "Thema");
  EXPECT_EQ(info.Keywords, "eins\nzwei\ndrei");
  // Creator fills CreatingApplication and Producer fills LastSavedBy.
  EXPECT_EQ(info.CreatingApplication, "Writer");
  EXPECT_EQ(info.LastSavedBy, "LibreOffice 7.4");
  // The date-only creation stamp gets 01:01:01, and the +01'00' zone of the modification stamp is
  // ignored.
  EXPECT_DOUBLE_EQ(info.Created, At(2024, 1, 31, 1, 1, 1));
  EXPECT_DOUBLE_EQ(info.LastSaved, At(2024, 2, 1, 10, 30, 0));
  EXPECT_EQ(info.PageCount, 3);
  // The third page is rotated by 90, so it is listed as 297 x 210 after the two identical upright
  // pages.
  EXPECT_EQ(info.PageSizes, "210 x 297, 297 x 210");
}

TEST(PdfDocumentTest, OnlyTheFirstTenPagesAreMeasured) {
  std::vector<std::pair<std::string, int>> pages(10, {"0 0 595 842", 0});
  pages.push_back({"0 0 1000 1000", 0});  // page 11 is never looked at
  test::TestDir dir;
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(dir.WriteFile("lang.pdf", test::Pdf({}, pages)), info));
  // All 11 pages are counted, but the 1000-point page, about 353 mm, would add a second size if it
  // were measured.
  EXPECT_EQ(info.PageCount, 11);
  EXPECT_EQ(info.PageSizes, "210 x 297");
  EXPECT_EQ(info.Title, "");
}

TEST(PdfDocumentTest, UnreadablePdfsAreEmptyAndSilent) {
  test::TestDir dir;
  std::string damaged = test::Pdf({{"Title", "(x)"}}, {{"0 0 100 100", 0}});
  damaged.resize(damaged.size() / 2);
  const std::string files[] = {
      dir.WriteFile("leer.pdf", ""),
      dir.WriteFile("text.pdf", "this is not a PDF"),
      dir.WriteFile("halb.pdf", damaged),
      dir.WriteFile("nur-kopf.pdf", "%PDF-1.7\n"),
      dir / "fehlt.pdf",
  };
  // Each input must print nothing to stdout or stderr and must replace the stale title; the return
  // value is checked only for the text and missing files below.
  for (const auto& f : files) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TOfficeDocInfo info;
    info.Title = "stale";
    GetDocInfo(f, info);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out + err, "") << f;  // the PDF library stays quiet
    EXPECT_NE(info.Title, "stale") << f;
  }
  TOfficeDocInfo info;
  EXPECT_FALSE(GetDocInfo(dir / "text.pdf", info));
  EXPECT_FALSE(GetDocInfo(dir / "fehlt.pdf", info));
}

TEST(PdfDocumentTest, LoopingPageTreeEnds) {
  // The page tree's kid points back at the tree itself.
  std::string pdf = test::Pdf({}, {{"0 0 200 200", 0}});
  // The replacement has the same 14 characters, so the cross-reference offsets stay valid.
  const auto at = pdf.find("/Kids [4 0 R ]");
  ASSERT_NE(at, std::string::npos);
  pdf.replace(at, 14, "/Kids [2 0 R ]");
  test::TestDir dir;
  TOfficeDocInfo info;
  // Reading still succeeds, but the walk of the looping tree yields no page size.
  EXPECT_TRUE(GetDocInfo(dir.WriteFile("loop.pdf", pdf), info));
  EXPECT_EQ(info.PageSizes, "");
}

TEST(PdfDocumentTest, RealDocumentAgreesWithExiftool) {
  const auto path = test::SourceDir() + "/tests/fixtures/documents/shared-mime-info.pdf";
  TOfficeDocInfo info;
  ASSERT_TRUE(GetDocInfo(path, info));
  EXPECT_EQ(info.PageCount, 17);
  EXPECT_EQ(info.CreatingApplication, "LaTeX with hyperref");
  EXPECT_EQ(info.LastSavedBy, "pdfTeX-1.40.22");
  EXPECT_DOUBLE_EQ(info.Created, At(2022, 4, 29, 17, 19, 8));
  EXPECT_FALSE(info.PageSizes.empty());
  if (auto ex = test::Exiftool(path, {"PageCount", "Producer", "Creator"})) {
    // The order follows the tag list: page count, producer, creator.
    const std::vector<std::string> ours = {std::to_string(info.PageCount), info.LastSavedBy,
                                           info.CreatingApplication};
    EXPECT_EQ(*ex, ours);
  }
}

}  // namespace
}  // namespace lw
