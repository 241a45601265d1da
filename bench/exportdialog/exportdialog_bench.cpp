// The export window over a listing held in memory (the records answered as the listing table
// answers them). For 1,000 and 1,000,000 records and the formats TXT, HTML, Excel and PDF:
//   - preview after a change: the time from a caption edit to the new preview (the window's
//     one-second delay and its timer included);
//   - typing during preview rebuilds: a caption is typed at 20 keys a second for four
//     seconds while the previews rebuild; a 10 ms timer measures the event loop's worst delay.
// Prints medians and the ratio 1M / 1k.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/ExportRun.h"
#include "export/print/LmPrintTool.h"
#include "foundation/Messages.h"
#include "gui/ExportDialog.h"
#include "platform/OpenFile.h"

using namespace lw;

namespace {

struct Listing {
  int Count = 0;
  int Pos = 0;
  char Buffer[64] = {};
  void Attach(TExportAssi& assi) {
    assi.OnFirstRecord = [this](TExportAssi&, TExpFormat, bool&) { Pos = 0; };
    assi.OnHasNextRecord = [this](TExportAssi&) { return Pos < Count; };
    assi.OnNextRecord = [this](TExportAssi&) { ++Pos; };
    assi.OnGetValue = [this](TExportAssi&, TExpField& field, TExpCellValue& cell) {
      if (field.Index == 0)
        std::snprintf(Buffer, sizeof Buffer, "datei%07d.txt", Pos);
      else
        std::snprintf(Buffer, sizeof Buffer, "%d", Pos * 7 % 100000);
      cell.Value = Buffer;
    };
  }
};

std::unique_ptr<TExpField> Field(const char* name, const char* caption, int index, TContentType type) {
  auto field = std::make_unique<TExpField>();
  field->Name = name;
  field->Caption = caption;
  field->Index = index;
  field->WidthInChars = 20;
  field->SetContentType(type);
  field->Selected = true;
  return field;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Result {
  double PreviewSeconds = 0;
  double WorstDelayMs = 0;
};

Result Measure(int records, TExpFormat format, int runs, const std::string& folder) {
  Listing listing;
  listing.Count = records;
  TExportAssi assi;
  assi.IniFileName = folder + "/Settings.ini";
  TExpFieldList fields;
  fields.Add(Field("FileNameExtReal", "Dateiname", 0, ctString));
  fields.Add(Field("FileSizeBytes", "Größe", 1, ctInteger));
  assi.SetFields(fields);
  assi.MaxRecords = records;
  listing.Attach(assi);
  ScriptedMessages messages;
  ExportServices services;
  services.Messages = &messages;
  TLmPrintTool tool;
  AttachPrintTool(services, tool);

  ExportDialog dialog(assi, services, tool, messages);
  dialog.show();
  dialog.Model().ChooseFormat(format);
  dialog.ShowState();
  dialog.Model().Fields.Select({0});
  dialog.ShowState();
  QApplication::processEvents();

  auto waitForPreview = [&](int before) {
    QElapsedTimer guard;
    guard.start();
    while ((dialog.Scheduler().Refreshes() == before || dialog.Scheduler().InProgress() ||
            dialog.Scheduler().RefreshNeeded()) &&
           guard.elapsed() < 20000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  waitForPreview(0);

  Result result;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const int before = dialog.Scheduler().Refreshes();
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(dialog.CaptionEdit(), Qt::Key_A);
    waitForPreview(before);
    times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  result.PreviewSeconds = Median(times);

  // Typing while previews rebuild: the worst lateness of a 10 ms timer.
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  double worst = 0;
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last) worst = std::max(worst, static_cast<double>(now - last) / 1e6 - 10.0);
    last = now;
  });
  QTimer typist;
  typist.setInterval(50);
  int keys = 0;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    QTest::keyClick(dialog.CaptionEdit(), static_cast<Qt::Key>(Qt::Key_A + keys % 26));
    // A pause of 1.2 s now and then lets a preview start while typing goes on.
    if (++keys % 20 == 0) typist.setInterval(1200);
    else typist.setInterval(50);
  });
  probe.start();
  typist.start();
  while (clock.elapsed() < 4000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  typist.stop();
  probe.stop();
  result.WorstDelayMs = worst;
  dialog.reject();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string folder = MakePrivateTempFolder();
  std::printf("%-8s %12s %12s %8s %14s %14s\n", "format", "preview 1k", "preview 1M", "ratio",
              "worst 1k (ms)", "worst 1M (ms)");
  for (TExpFormat format : {efTXT, efHTML, efExcel, efPDF}) {
    const Result small = Measure(1000, format, runs, folder);
    const Result large = Measure(1000000, format, runs, folder);
    std::printf("%-8s %11.3fs %11.3fs %8.2f %14.1f %14.1f\n", ExpFormatToStr(format),
                small.PreviewSeconds, large.PreviewSeconds,
                small.PreviewSeconds > 0 ? large.PreviewSeconds / small.PreviewSeconds : 0.0,
                small.WorstDelayMs, large.WorstDelayMs);
  }
  RemovePrivateTempFolder(folder);
  return 0;
}
