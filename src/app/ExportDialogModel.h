#pragma once
// The export window without its widgets: the stored state (section "ExportSettings" with the
// field choices and the print tool's page setup and PDF options), the export templates
// ("Vorlagen", a host-stored profile list under "ExportProfile" that batch mode reads through
// LoadExportProfile), the field page, the format rules, the preview runs and the real run.
// The window mirrors this object into its widgets and forwards every command here.
//
// TPreviewScheduler decides when the preview is rebuilt: a change shows "Lädt..." and starts
// a one-second delay; a poll every second refreshes when a refresh is needed and none is in
// progress. Its clock is injected, so tests run without waiting.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportAssi.h"
#include "export/ExportDialogRules.h"
#include "export/ExportRun.h"
#include "export/ExportSettings.h"
#include "export/print/LmPrintTool.h"
#include "export/print/PageDrawing.h"
#include "export/print/Report.h"
#include "foundation/CommandLine.h"
#include "foundation/LmProfile.h"
#include "foundation/Messages.h"

namespace lw {

// ---------------------------------------------------------------- preview scheduling

class TPreviewScheduler {
 public:
  /// Milliseconds of a monotonic clock.
  using Clock = std::function<std::int64_t()>;
  static constexpr std::int64_t kDelayMs = 1000;
  static constexpr std::int64_t kPollMs = 1000;

  explicit TPreviewScheduler(Clock clock);

  /// "Automatisch".
  bool AutoPreview() const { return FAuto; }
  /// Switching it on requests a refresh; off shows the manual hint.
  void SetAutoPreview(bool on);
  /// The window is set up; requests before that are ignored.
  void SetInitialised(bool initialised) { FInitialised = initialised; }

  /// A change that needs a new preview ("ShowPreview"). While a preview is being built it is
  /// cancelled (OnCancel) so that the next one starts from the changed state.
  void RequestRefresh();
  /// Both timers: call at least every few hundred milliseconds (the window's timer does).
  void Tick();
  /// "Aktualisieren": refreshes at once when nothing is in progress.
  void RefreshNow();
  /// The window reports the end of a preview build.
  void PreviewFinished();

  bool RefreshNeeded() const { return FNeeded; }
  bool InProgress() const { return FInProgress; }
  bool DelayRunning() const { return FDelayRunning; }
  /// "Lädt..." is shown.
  bool Loading() const { return FLoading; }
  int Refreshes() const { return FRefreshes; }

  /// Builds a preview; the window calls PreviewFinished when it is done (also from inside).
  std::function<void()> OnRefresh;
  /// Stops a preview that is being built.
  std::function<void()> OnCancel;
  /// "Lädt..." shown or hidden.
  std::function<void(bool loading)> OnLoading;
  /// Automatic preview is off: the start page shows this text.
  std::function<void(const std::string& hint)> OnManualHint;

 private:
  void SetLoading(bool loading);
  void Refresh();

  Clock FClock;
  bool FAuto = true;
  bool FInitialised = false;
  bool FNeeded = false;
  bool FInProgress = false;
  bool FDelayRunning = false;
  bool FLoading = false;
  std::int64_t FDelayStart = 0;
  std::int64_t FLastPoll = 0;
  int FRefreshes = 0;
};

// ---------------------------------------------------------------- preview results

/// The preview of RTF and Excel: the preview records as a table with the fields' captions,
/// alignments, fonts and colours (no document viewer is embedded).
struct TPreviewTable {
  struct Row {
    bool GroupHeader = false;
    /// The odd-line font applies ("Jede zweite Zeile Schrift").
    bool Odd = false;
    std::vector<std::string> Cells;
    /// Per cell: the host's font colour (clNone: the line font's colour).
    std::vector<TColor> CellColors;
  };
  bool ShowCaptions = true;
  std::vector<std::string> Captions;
  std::vector<TAlignment> Alignments;
  std::vector<Row> Rows;
  std::string Footer;
  TExportFont FontHeader;
  TExportFont FontGroupHeader;
  TExportFont FontLinesOdd;
  TExportFont FontLinesEven;
};

/// Pages of a report preview, kept in memory.
class TPreviewPages : public IPageSink {
 public:
  bool AddPage(const PageDrawing& page) override {
    Pages.push_back(page);
    return Pages.size() < kMaxPages;
  }
  static constexpr std::size_t kMaxPages = 50;
  std::vector<PageDrawing> Pages;
};

struct TPreview {
  PreviewKind Kind = PreviewKind::None;
  /// Text, HTML or XML source, or the message.
  std::string Text;
  TPreviewTable Table;
  std::vector<PageDrawing> Pages;
  /// The preview stopped at its record limit.
  bool Limited = false;
};

// ---------------------------------------------------------------- the dialog's state

class TExportDialogModel {
 public:
  /// `services` are the listing's export services with the print tool attached.
  TExportDialogModel(TExportAssi& assi, ExportServices& services, TLmPrintTool& printTool,
                     IMessages& messages);
  ~TExportDialogModel();
  TExportDialogModel(const TExportDialogModel&) = delete;
  TExportDialogModel& operator=(const TExportDialogModel&) = delete;

  TExportAssi& Assi() { return FAssi; }
  TLmPrintTool& PrintTool() { return FPrintTool; }
  TExportSettings Settings;
  FieldPage Fields;
  TLmProfiles Profiles;

  // --- lifecycle
  /// Loads "ExportSettings", the templates and the command-line keys of the opening
  /// (a template key alone applies it, a file-name key alone presets the destination).
  void Open(const TCommandLine* commandLine = nullptr);
  /// Saves the state into "ExportSettings" and removes the preview files.
  void Close();
  bool IsOpen() const { return FOpen; }

  /// Loads a stored section: settings, field choices, page setup and PDF options.
  void LoadSection(TCustomIniFile& ini, const std::string& section);
  /// Writes the same keys; the section's old field choices are replaced.
  void SaveSection(TCustomIniFile& ini, const std::string& section);

  // --- format and destination
  FormatView View() const;
  /// Chooses a format: the clipboard option and the destination's extension follow.
  void ChooseFormat(TExpFormat format);
  void SetCopyToClipboard(bool clipboard);
  /// "O".
  void InsertDestDir();
  /// The extension the destination takes for the current format and image format.
  std::string Extension() const;
  bool LinkBoxVisible() const;

  // --- templates ("Vorlagen")
  std::vector<std::string> ProfileNames() const;
  int CurrentProfile() const { return FCurrentProfile; }
  /// After the list was managed elsewhere: the index of the current template, -1 for none.
  void SetCurrentProfile(int index) { FCurrentProfile = index; }
  /// Applies template `index`.
  void ApplyProfile(int index);
  /// Saves the state into the current template ("Speichern"); without one acts as SaveAs.
  int SaveProfile();
  /// Saves the state as a new template; an empty name is asked for. Its index, or -1.
  int SaveProfileAs(const std::string& name);
  /// A new template with the default settings, applied at once; -1 when cancelled.
  int NewProfile(const std::string& name);
  /// Refuses a name another template has (message); true when renamed.
  bool RenameProfile(int index, const std::string& newName);
  /// After confirmation; true when deleted.
  bool DeleteProfile(int index);

  // --- runs
  /// The preview run (record limit of the run); a report format renders its pages in memory.
  TPreview BuildPreview();
  /// Stops a preview being built (at its next record).
  void CancelPreview() { FCancelPreview = true; }
  /// "Exportieren": refused while a preview is in progress; the state is saved afterwards.
  ExportRunResult Export(bool previewInProgress = false);

  /// Raised when the state changed in a way the window must show again (template applied).
  std::function<void()> OnStateLoaded;

 private:
  void ApplyDefaults();

  TExportAssi& FAssi;
  ExportServices& FServices;
  TLmPrintTool& FPrintTool;
  IMessages& FMessages;
  int FCurrentProfile = -1;
  bool FOpen = false;
  bool FCancelPreview = false;
};

}  // namespace lw
