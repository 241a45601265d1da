#pragma once
// One export run, the same for every format: it checks the destination, chooses the output
// fields, pulls the host's records through the component's events, drives the format's writer
// into a sink (a file written through a temporary file, the clipboard, or a preview text),
// disposes of the result and opens or prints the written file afterwards. The page formats
// (print, PDF, image file, RTF image) are handed to the report after the fields are chosen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/ExpTypes.h"
#include "export/ExportAssi.h"
#include "export/ExportSettings.h"
#include "export/ExportWriter.h"
#include "export/FieldLayout.h"

namespace lw {

class IClipboard;
class IFileLauncher;
class IMessages;

/// What the report path gets for a page format.
struct ReportRequest {
  TExportAssi& Assi;
  const TExportSettings& Settings;
  /// The chosen output fields; the report fits them to its page.
  OutputFields& Output;
  TExpFormat Format;
  /// The print tool's output kind (image file in a preview).
  TPrintExportFmt PrintFormat;
  bool IsPreview;
  /// The destination, or the preview's temporary image file.
  std::string FileName;
  /// Set by the report: the file to open afterwards (the first file written).
  std::string FileToOpen;
};

/// Everything a run needs from its surroundings. Only Messages is required.
struct ExportServices {
  IMessages* Messages = nullptr;
  IClipboard* Clipboard = nullptr;
  /// Opens or prints the written file; none: nothing is opened.
  IFileLauncher* Launcher = nullptr;
  /// A private folder for preview files (made on first need when empty; its owner removes
  /// it with RemovePrivateTempFolder).
  std::string PreviewFolder;
  /// Writers of the formats other than TXT and CSV (HTML, XML, RTF, Excel); null when the
  /// format has none.
  std::function<std::unique_ptr<ExportWriter>(TExpFormat format, const TExportSettings& settings,
                                              TExportAssi& assi)>
      WriterFactory;
  /// The report path of the page formats; true when something was output.
  std::function<bool(ReportRequest& request)> RunReport;
  /// Settings kept by other owners in sub-sections of a loaded section (print tool, PDF
  /// options); called by the batch run after it loaded a section.
  std::function<void(TCustomIniFile& ini, const std::string& section)> OnLoadSettings;
  /// Progress of a run that is not a preview: the maximum first (below 1: unknown), then
  /// the record number.
  std::function<void(int maximum)> OnProgressStart;
  std::function<void(int position)> OnProgress;
};

/// What the window shows after a run.
enum class PreviewKind { None, Text, Html, Xml, Document, Image, Message };

struct ExportRunResult {
  /// The run passed its destination check.
  bool CheckPassed = false;
  /// The output was written (for the page formats: the report's answer).
  bool Exported = false;
  /// The destination needs correcting (empty destination): the window focuses it.
  bool FocusDestination = false;
  PreviewKind Preview = PreviewKind::None;
  /// The preview's text (Text, Html, Xml) or message (Message).
  std::string PreviewText;
  /// The preview's temporary file (Document, Image).
  std::string PreviewFile;
  /// The file opened or printed afterwards.
  std::string FileToOpen;
  /// Data lines written.
  int RecordsWritten = 0;
};

/// Runs one export with the window's settings (the destination text, format and options in
/// `settings`; a real export also puts the destination into its history).
ExportRunResult RunExport(TExportAssi& assi, TExportSettings& settings, bool preview,
                          ExportServices& services);

/// The batch run: loads the window's saved state ("ExportSettings") from the component's
/// settings file, applies the export profile named `profileName` (with its field choices),
/// sets the destination to `fileName` and exports. A missing profile gives the error
/// "Die Export-Vorlage \"NAME\" existiert nicht." and nothing is written.
bool RunBatchExport(TExportAssi& assi, const std::string& profileName,
                    const std::string& fileName, ExportServices& services);

/// The first part of the batch run: the window's saved state, then the export profile
/// `profileName` with its field choices, into `settings` and the component's fields. A
/// missing profile gives the error "Die Export-Vorlage \"NAME\" existiert nicht." followed by
/// the names of the profiles there are, and false.
bool LoadExportProfile(TExportAssi& assi, const std::string& profileName,
                       TExportSettings& settings, ExportServices& services);

/// Loads one stored section of export settings (the window's last state or an export
/// template): the settings, the field choices, whatever the services keep beside them
/// (OnLoadSettings: page setup, PDF options), then the rule that the even lines' font follows
/// the odd lines' where only its colour can be picked. The export window and batch mode both
/// load through here, so a template gives the same export in both.
void LoadExportSection(TCustomIniFile& ini, const std::string& section, TExportAssi& assi,
                       TExportSettings& settings, ExportServices& services);

/// The names of the export profiles stored in a settings file, in their stored order.
std::vector<std::string> ExportProfileNames(const std::string& iniFileName);

/// Whether this build can write a format (the page formats need the report; efWord is never
/// written). Callers ask it before a long search; a run of a format without a writer reports
/// "Das Format ... kann ... noch nicht schreiben." and writes nothing.
bool CanWriteFormat(TExpFormat format);

/// The clipboard's "HTML Format" data for an HTML text: an 81-byte header ("Version:0.9",
/// "StartHTML:-1", "EndHTML:-1", "StartFragment:000081", "EndFragment:" + the byte length of
/// the whole text in six digits, each line ending with CR LF), the UTF-8 HTML, CR LF and a
/// terminating zero byte.
std::string BuildHtmlClipboardData(std::string_view html);

/// The name of a preview file in `folder`: "Preview" + extension, or when that exists
/// "Preview~N.tmp" + extension with the first N = 0, 1, 2, ... that does not exist.
std::string PreviewFileName(const std::string& folder, const std::string& extension);

/// The extension a preview file gets: ".bmp" for the page formats, else the format's own.
std::string PreviewExtension(TExpFormat format);

/// The destination with the format's extension put in when it has none (or only ".").
std::string DestinationWithExtension(const std::string& destination, const std::string& extension);

/// German texts of the run's messages (with %s / %d placeholders).
namespace export_text {
inline constexpr const char* kFileOption = "Datei";
inline constexpr const char* kFieldsPage = "Felder";
inline constexpr const char* kFillField = "Bitte füllen Sie das Feld \"%s\" aus.";
inline constexpr const char* kCannotCreate = "Die Zieldatei konnte nicht erstellt werden.";
inline constexpr const char* kGrantRights =
    " Geben Sie Ihrem Benutzerkonto Schreibrechte auf diesen Ordner und wiederholen den "
    "Vorgang.";
inline constexpr const char* kFileInUse =
    "Die Datei \"%s\" ist in einem anderen Programm geöffnet. Schließen Sie die Datei, warten "
    "etwas und wiederholen den Vorgang.";
inline constexpr const char* kOverwrite = "Die Zieldatei \"%s\" existiert bereits. Überschreiben?";
inline constexpr const char* kCreateFolder =
    "Der Ordner \"%s\" ist nicht vorhanden. Soll er erstellt werden?";
inline constexpr const char* kFolderNotCreated =
    "Der unter \"%s\" angegebene Ordner \"%s\" konnte nicht angelegt werden.";
inline constexpr const char* kInvalidChar =
    "Der unter \"%s\" angegebene Ordner \"%s\" enthält an Position %d das ungültige Zeichen "
    "\"%s\".";
inline constexpr const char* kNoFields =
    "Export nicht möglich. Es sind keine Felder ausgewählt. Wählen Sie auf der Registerseite "
    "\"%s\" mindestens ein Feld aus.";
inline constexpr const char* kPreviewNote =
    "In dieser Vorschau werden nur die ersten %d Zeilen ausgegeben.";
inline constexpr const char* kProfileMissing = "Die Export-Vorlage \"%s\" existiert nicht.";
inline constexpr const char* kProfilesThere = "Vorhandene Export-Vorlagen:";
inline constexpr const char* kFormatUnavailable =
    "Das Format \"%s\" kann diese Ausgabe des Programms noch nicht schreiben. Es wurde nichts "
    "exportiert.";
inline constexpr const char* kClipboardUnavailable =
    "Die Zwischenablage ist nicht verfügbar. Es wurde nichts exportiert.";
}  // namespace export_text

/// Replaces the placeholders %s and %d of `pattern` in order by `args`.
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string> args);

}  // namespace lw
