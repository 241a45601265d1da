// Writes the same ROWS x 6 texts as a PDF either through the program's report (layout into
// page drawings, Qt's PDF writer, qpdf finishing) or through a plain loop that draws the
// texts with QPainter on QPdfWriter at fixed positions, and prints wall-clock and CPU seconds
// and the peak resident memory. "icons" is the report with a seventh column of file-type
// icons (a cell picture in every row).
//   report_bench ours|icons|plain OUT.pdf [ROWS]

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "export/ExportAssi.h"
#include "export/ExportRun.h"
#include "export/print/CellPictures.h"
#include "export/print/LmPrintTool.h"
#include "foundation/Messages.h"
#include "platform/FileIcons.h"
#include "platform/QtFonts.h"

namespace {

std::string Cell(int row, int col) {
  switch (col) {
    case 0: return "Datei_" + std::to_string(row) + ".txt";
    case 1: return std::to_string(row * 37 % 1000000);
    case 2: return "12.03.2026";
    case 3: return "10:15:00";
    case 4: return "/home/nutzer/Ordner_" + std::to_string(row / 100);
    default: return "Textdokument";
  }
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Ours(const std::string& out, int rows, bool icons) {
  lw::TExportAssi assi;
  assi.IniFileName = out + ".ini";
  const char* captions[] = {"Name", "Größe", "Datum", "Zeit", "Ordner", "Typ", "Icon"};
  // Fits A4 portrait: no collection column.
  const int widthsMM[] = {30, 16, 22, 18, icons ? 38 : 48, 27, 5};
  lw::FileIcons iconList;
  for (const char* type : {"text/plain", "image/png", "image/jpeg", "application/pdf", "text/html"})
    iconList.IndexOf(type);
  lw::TCellPictures pictures;
  pictures.SetIcons(&iconList);
  for (int c = 0; c < (icons ? 7 : 6); ++c) {
    auto f = std::make_unique<lw::TExpField>();
    f->Name = captions[c];
    f->Caption = captions[c];
    f->Index = c;
    f->WidthInMM = widthsMM[c];
    f->Selected = true;
    f->HasImage = c == 6;
    assi.Fields.Add(std::move(f));
  }
  int pos = 0;
  assi.OnHasNextRecord = [&](lw::TExportAssi&) { return pos < rows; };
  assi.OnNextRecord = [&](lw::TExportAssi&) { ++pos; };
  assi.OnGetValue = [&](lw::TExportAssi&, lw::TExpField& field, lw::TExpCellValue& cell) {
    if (field.Index == 6) cell.Image = pictures.FileIcon(pos % 6);
    else cell.Value = Cell(pos, field.Index);
  };
  lw::ScriptedMessages messages;
  lw::ExportServices services;
  services.Messages = &messages;
  lw::TLmPrintTool tool;
  lw::AttachPrintTool(services, tool);
  tool.PdfOptions.Values.Compression = 1;  // Flate, as Qt's writer in the plain loop
  lw::TExportSettings settings;
  settings.ExpFormat = lw::efPDF;
  settings.Destination = out;
  settings.OverwritePrompt = false;
  settings.OpenAfterExport = false;
  const lw::ExportRunResult r = lw::RunExport(assi, settings, false, services);
  if (!r.Exported) std::fprintf(stderr, "export failed\n");
}

void Plain(const std::string& out, int rows) {
  QPdfWriter writer(QString::fromStdString(out));
  writer.setResolution(96);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter painter(&writer);
  lw::FontChoice choice;
  choice.SizePt = 11;
  painter.setFont(lw::ScreenFont(choice));
  const double x[] = {38, 200, 270, 330, 380, 600};
  double y = 60;
  for (int row = 0; row < rows; ++row) {
    if (y > 1080) {
      writer.newPage();
      y = 60;
    }
    for (int c = 0; c < 6; ++c) {
      const std::string s = Cell(row, c);
      painter.drawText(QPointF(x[c], y), QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
    }
    y += 17;
  }
  painter.end();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: report_bench ours|icons|plain OUT.pdf [ROWS]\n");
    return 2;
  }
  static int qargc = 1;
  static char name[] = "report_bench";
  static char* qargv[] = {name, nullptr};
  QGuiApplication app(qargc, qargv);
  const std::string mode = argv[1];
  const int rows = argc > 3 ? std::stoi(argv[3]) : 100000;
  const auto start = std::chrono::steady_clock::now();
  const double cpu0 = CpuSeconds();
  if (mode == "ours" || mode == "icons") Ours(argv[2], rows, mode == "icons");
  else Plain(argv[2], rows);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("mode=%s rows=%d seconds=%.3f cpu_seconds=%.3f peak_rss_kib=%ld\n", mode.c_str(), rows, seconds,
              CpuSeconds() - cpu0, PeakKiB());
  return 0;
}
