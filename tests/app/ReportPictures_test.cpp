// Pictures in the cells of the page formats, as a user of batch mode meets them: a PDF of a
// listing with the icon and preview columns holds the icons and the previews (counted by
// poppler's pdfimages), a damaged or absurdly large picture leaves its cell empty while the
// listing goes on, and a page image of the folder tree shows the tree lines at their
// geometry (20 pixels a slot, lines 2 pixels wide 8 pixels into the slot).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "app/BatchRun.h"
#include "platform/Process.h"
#include "support/TestDir.h"
#include "support/Tools.h"

namespace lw::test {
namespace {

std::string Encoded(int width, int height, const char* format, QColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

struct Batch {
  TestDir dir;
  std::FILE* err = std::tmpfile();
  std::FILE* out = std::tmpfile();
  ~Batch() {
    std::fclose(err);
    std::fclose(out);
  }
  ExitCode operator()(std::vector<std::string> args) {
    args.insert(args.begin(), "listwright");
    BatchOptions options;
    options.SettingsFile = dir / "Settings.ini";
    options.Err = err;
    options.Out = out;
    return RunBatch(TCommandLine(args), options);
  }
};

std::string Tool(const std::string& program, const std::vector<std::string>& args) {
  ProcessOptions options;
  options.Timeout = std::chrono::seconds(60);
  const ProcessResult r = RunProcess(program, args, options);
  return r.Succeeded() ? r.Output : "<failed> " + r.ErrorOutput;
}

TEST(ReportPictures, PdfHoldsIconsAndPreviewsAndBadPicturesLeaveEmptyCells) {
  LW_FIND_TOOL(pdfimages, "pdfimages");
  LW_FIND_TOOL(pdftotext, "pdftotext");
  Batch run;
  run.dir.WriteFile("Bilder/a_rot.png", Encoded(3000, 2000, "PNG", Qt::red));
  run.dir.WriteFile("Bilder/b_blau.jpg", Encoded(120, 90, "JPEG", Qt::blue));
  // Damaged: a JPEG that is none, a PNG whose header claims 100000 x 100000 pixels.
  run.dir.WriteFile("Bilder/c_kaputt.jpg", std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6) + "Rest");
  std::string huge = Encoded(4, 4, "PNG", Qt::green);
  huge.replace(16, 8, std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8));
  run.dir.WriteFile("Bilder/d_riesig.png", huge);
  run.dir.WriteFile("Bilder/e_text.txt", "Text");
  const std::string pdf = run.dir / "bilder.pdf";
  ASSERT_EQ(run({"-d", run.dir / "Bilder", "-c", "FileNameExtReal,FileIcon,ImagePreview", "--sort",
                 "FileNameExtReal", "-q", "-o", pdf}),
            ExitCode::Ok)
      << ReadStream(run.err);

  // One icon per file (16 x 16), one preview per readable picture: the small one as it is
  // (96 pixels per inch), the large one shrunk into its column and kept at 1.25 times the
  // resolution it is shown at (120 pixels per inch), aspect kept.
  const std::string listed = Tool(pdfimages, {"-list", "--", pdf});
  std::map<std::string, int> sizes;
  int largeWidth = 0, largeHeight = 0;
  std::istringstream list(listed);
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string page, num, type, color, comp, bpc, enc, interp, object, generation;
    int width = 0, height = 0, ppi = 0;
    if (!(fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >>
          object >> generation >> ppi) ||
        type != "image")
      continue;
    if (width > 120) {
      largeWidth = width;
      largeHeight = height;
      EXPECT_EQ(ppi, 120) << line;
      continue;
    }
    EXPECT_EQ(ppi, 96) << line;
    ++sizes[std::to_string(width) + "x" + std::to_string(height)];
  }
  EXPECT_EQ(sizes, (std::map<std::string, int>{{"16x16", 5}, {"120x90", 1}})) << listed;
  EXPECT_GT(largeWidth, 120) << listed;
  EXPECT_LT(largeWidth, 3000) << listed;
  EXPECT_NEAR(largeWidth, largeHeight * 1.5, 1.0) << listed;

  // The listing went on past the bad pictures.
  const std::string text = Tool(pdftotext, {"-layout", "--", pdf, "-"});
  for (const char* name : {"a_rot.png", "b_blau.jpg", "c_kaputt.jpg", "d_riesig.png", "e_text.txt"})
    EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
}

/// Black runs of a pixel column (or row): their starts and lengths.
std::vector<std::pair<int, int>> BlackRuns(const QImage& image, int fixed, bool column) {
  std::vector<std::pair<int, int>> runs;
  const int n = column ? image.height() : image.width();
  int start = -1;
  for (int i = 0; i <= n; ++i) {
    const bool black = i < n && (column ? image.pixel(fixed, i) : image.pixel(i, fixed)) == qRgb(0, 0, 0);
    if (black && start < 0) start = i;
    if (!black && start >= 0) {
      runs.emplace_back(start, i - start);
      start = -1;
    }
  }
  return runs;
}

TEST(ReportPictures, PageImageOfTheTreeShowsTheTreeLinesAtTheirGeometry) {
  Batch run;
  // Daten holds A (with A1) and B: A gets a branch, A1 a level line and a last branch, B a
  // last branch.
  run.dir.WriteFile("Daten/A/A1/x.txt", "x");
  run.dir.WriteFile("Daten/B/y.txt", "y");
  const std::string png = run.dir / "baum.png";
  ASSERT_EQ(run({"-d", run.dir / "Daten", "--layout", "tree", "-f", "png", "-q", "-o", png}), ExitCode::Ok)
      << ReadStream(run.err);
  QImage page(QString::fromStdString(png));
  ASSERT_FALSE(page.isNull());
  page = page.convertToFormat(QImage::Format_RGB32);

  // The first slot's vertical line: the longest black run of any column, from A's top to
  // half of B's row, two pixels wide.
  int lineX = -1;
  std::pair<int, int> longest{0, 0};
  for (int x = 0; x < page.width() / 2; ++x)
    for (const auto& r : BlackRuns(page, x, true))
      if (r.second > longest.second) {
        longest = r;
        lineX = x;
      }
  ASSERT_GE(lineX, 8);
  const int top = longest.first;
  const int rowHeight = (longest.second * 2 + 1) / 5;  // A, A1 and half of B
  ASSERT_GT(rowHeight, 8);
  const auto beside = BlackRuns(page, lineX + 1, true);
  EXPECT_NE(std::find(beside.begin(), beside.end(), longest), beside.end()) << "the pen is two pixels wide";
  for (const auto& r : BlackRuns(page, lineX - 1, true))
    EXPECT_FALSE(r.first < top + longest.second && r.first + r.second > top) << "left of the line: " << r.first;

  // A's branch: the horizontal line from the vertical one to the slot's right edge (slot
  // left edge = lineX - 8, so 12 pixels), at half of A's row, two pixels high.
  const int halfA = top + rowHeight / 2;
  for (int y : {halfA - 1, halfA}) {
    const auto runs = BlackRuns(page, y, false);
    const bool found = std::any_of(runs.begin(), runs.end(), [&](const auto& r) {
      return r.first == lineX && r.second == 12;
    });
    EXPECT_TRUE(found) << "row " << y;
  }
  // A1's last branch in the second slot (20 pixels on): a vertical line from the top of its
  // row to its half, and the horizontal line.
  const auto second = BlackRuns(page, lineX + 20, true);
  EXPECT_NE(std::find_if(second.begin(), second.end(),
                         [&](const auto& r) {
                           return r.first == top + rowHeight && std::abs(r.second - (rowHeight / 2 + 1)) <= 1;
                         }),
            second.end());
  const auto a1Row = BlackRuns(page, top + rowHeight + rowHeight / 2, false);
  EXPECT_TRUE(std::any_of(a1Row.begin(), a1Row.end(), [&](const auto& r) {
    return r.first == lineX + 20 && r.second == 12;
  }));
}

}  // namespace
}  // namespace lw::test
