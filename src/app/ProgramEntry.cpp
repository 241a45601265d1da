/*
 * Turns one command line into one start of the program and its exit status, checked in a fixed
 * order: argument errors, --help, --version, the list options, the two folder-command keys, then
 * batch mode, the built-in example or the interactive window from the hooks. All text goes to the
 * hooks' Out or Err streams, so a caller can redirect both. The tables of the list options share
 * AlignedTable, which pads its columns by code points rather than bytes.
 */
#include "app/ProgramEntry.h"

#include <algorithm>

#include "app/BatchRun.h"
#include "app/BuiltInExample.h"
#include "app/CliOptions.h"
#include "export/ExportRun.h"
#include "foundation/SettingsPaths.h"
#include "foundation/FormatSettings.h"
#include "platform/Desktop.h"
#include "platform/FolderCommand.h"
#include "platform/PathStatus.h"
#include "platform/ProgramModules.h"

namespace lw {
namespace {

// Flushes after every write, so text on Out and Err appears in the order it was printed even when
// one of the two streams is buffered.
void Print(std::FILE* f, const std::string& text) {
  std::fputs(text.c_str(), f);
  std::fflush(f);
}

}  // namespace

std::string UsageText() {
  return std::string(kProgramName) + " " + kProgramVersion +
         " - druckt und exportiert Auflistungen von Ordnerinhalten.\n\n"
         "Aufruf: listwright [EINSTELLUNGEN.lwset] [OPTIONEN] [Schlüssel=Wert ...]\n\n"
         "Beispiele:\n"
         "  listwright -d ~/Dokumente -f xlsx -o dokumente.xlsx\n"
         "  listwright -d /srv/daten --depth 1 -c Dateiname,Größe -f csv -o - | less\n"
         "  listwright ExportTemplate=\"Liste als CSV\" ExportFileName=liste.csv Dir=/srv\n\n" +
         CliOptionsHelp() +
         "\nOhne Parameter öffnet sich der Assistent; ohne Bildschirm läuft ein eingebautes "
         "Beispiel.\nOhne --template gilt die eingebaute Export-Vorlage des Formats.\n\n"
         "Rückgabewerte:\n"
         "  0  erledigt\n"
         "  1  abgebrochen oder Fehler, nichts geschrieben\n"
         "  2  unbrauchbare Parameter, nichts geschrieben\n"
         "  3  geschrieben, aber unvollständig: Ordner konnten nicht gelesen werden\n";
}

std::string ColumnListText() {
  std::vector<std::vector<std::string>> rows;
  // Starts at 1, so the type with value 0 gets no row; each identifier is the type's name without
  // its first three characters.
  for (int i = 1; i < FileSelTypeCount; ++i) {
    const auto value = static_cast<TFileSelType>(i);
    rows.push_back({std::string(FileSelTypeToStr(value).substr(3)),
                    std::string(FileSelTypeCatalogCaption(value)),
                    std::string(FileSelTypeToCategory(value)),
                    FileSelTypeIsSlow(value) ? "langsam" : ""});
  }
  return AlignedTable({"Bezeichner", "Beschriftung", "Kategorie", ""}, rows);
}

std::string FormatListText() {
  std::vector<std::vector<std::string>> rows;
  for (const CliFormat& f : CliFormats())
    rows.push_back({f.Name, f.Description,
                    CanWriteFormat(f.Format) ? "" : "in dieser Ausgabe noch nicht verfügbar"});
  return AlignedTable({"Format", "Beschreibung", ""}, rows);
}

std::string AlignedTable(const std::vector<std::string>& head,
                         const std::vector<std::vector<std::string>>& rows) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Größe" has 7 bytes but
  // width 5.
  auto width = [](const std::string& s) {
    std::size_t n = 0;
    for (const char c : s)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
  };
  std::vector<std::size_t> widths(head.size(), 0);
  for (std::size_t c = 0; c < head.size(); ++c) widths[c] = width(head[c]);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
      widths[c] = std::max(widths[c], width(row[c]));
  std::string out;
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      text += cells[c];
      // Pads every cell but the last to its column width plus two blanks: in a column of width 6,
      // the cell "csv" gets 6 - 3 + 2 = 5 blanks.
      if (c + 1 < cells.size()) text += std::string(widths[c] - width(cells[c]) + 2, ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Trailing blanks are cut, so a row whose last cell is empty, such as a format without a note,
    // ends at its last text.
    out += text + "\n";
  };
  line(head);
  for (const auto& row : rows) line(row);
  return out;
}

ExitCode RunProgram(const TCommandLine& cl, const ProgramHooks& hooks) {
  // A parse failure prints the parser's message and ends with status 2 before any option is acted
  // on.
  const CliParseResult parsed = ParseCliArguments(cl.Params(), IsRegularFile);
  if (!parsed.Ok) {
    Print(hooks.Err, "listwright: " + parsed.Error + "\n");
    return ExitCode::BadArguments;
  }
  const CliRequest& request = parsed.Request;
  if (request.Help) {
    Print(hooks.Out, UsageText());
    return ExitCode::Ok;
  }
  if (request.Version) {
    Print(hooks.Out, std::string(kProgramName) + " " + kProgramVersion + "\n");
    return ExitCode::Ok;
  }
  // The three list options combine: each requested list is printed in this order, and the start
  // ends with status 0.
  if (request.ListColumns || request.ListFormats || request.ListTemplates) {
    if (request.ListColumns) Print(hooks.Out, ColumnListText());
    if (request.ListFormats) Print(hooks.Out, FormatListText());
    if (request.ListTemplates) {
      const std::vector<std::string> names = ExportProfileNames(SettingsFileName());
      std::string text;
      for (const std::string& name : names) text += name + "\n";
      Print(hooks.Out, text);
      // Having no stored templates is no error: Out gets no names, Err gets the note, and the
      // status stays 0.
      if (names.empty())
        Print(hooks.Err, "Es sind keine Export-Vorlagen gespeichert (" + SettingsFileName() +
                             "). Ohne --template gilt die eingebaute Vorlage des Formats.\n");
    }
    return ExitCode::Ok;
  }

  // The folder-command keys end the program right after their work; nothing else is read.
  if (cl.HasParamKey("FolderCmdInstall")) {
    // Install needs a non-empty caption; the installed command runs this program with "Dir=%f",
    // and an install error gives status 1.
    const std::string caption = cl.ParamValue("FolderCmdInstall");
    if (caption.empty()) {
      Print(hooks.Err, "Bitte füllen Sie das Feld \"Menübeschriftung\" aus.\n");
      return ExitCode::BadArguments;
    }
    const std::vector<std::string> command = {ProgramPath(cl.ParamStr(0)), "Dir=%f"};
    const std::string error = FolderCmdInstall(kFolderCmdKey, caption, command);
    if (!error.empty()) {
      Print(hooks.Err, error + "\n");
      return ExitCode::Failed;
    }
    return ExitCode::Ok;
  }
  // Removing takes no value; a failure message gives status 1.
  if (cl.HasParam("FolderCmdRemove")) {
    const std::string error = FolderCmdRemove(kFolderCmdKey);
    if (!error.empty()) {
      Print(hooks.Err, error + "\n");
      return ExitCode::Failed;
    }
    return ExitCode::Ok;
  }

  // The format settings and the module setup come before both batch mode and the window, so both
  // run with them.
  SetLocalFormat();
  // Qt comes with the modules that use it; each sets it up this way as it is loaded.
  ModuleSetup modules;
  modules.MuteImageWarnings = true;
  modules.SilenceQtMessages = request.IsBatch();
  SetProgramModuleSetup(modules);

  if (request.IsBatch()) {
    BatchOptions options;
    options.SettingsFile = SettingsFileName();
    options.Err = hooks.Err;
    // The progress line is used only when Err is a terminal, and files may be opened only when a
    // display exists.
    options.ProgressLine = IsTerminal(hooks.Err);
    options.MayOpenFiles = HasDisplay();
    options.Out = hooks.Out;
    options.LeaveMemoryToSystem = hooks.ProcessEndsAfterRun;
    return RunBatch(request, options);
  }

  // Without a display or a window hook, a start with no parameters runs the built-in example; any
  // other start gives status 2 with a message that depends on whether a display exists.
  if (!HasDisplay() || !hooks.RunInteractive) {
    if (cl.ParamCount() == 0) return RunBuiltInExample(hooks.Out, hooks.Err, BuiltInExampleFolder());
    Print(hooks.Err,
          HasDisplay() ? "Diese Ausgabe enthält noch keinen Assistenten; siehe --help.\n"
                       : "Ohne Bildschirm läuft das Programm nur im Stapelbetrieb "
                         "(ExportTemplate=...); siehe --help.\n");
    return ExitCode::BadArguments;
  }
  return hooks.RunInteractive(cl);
}

// The exit status is the plain number of the ExitCode value, ready to be returned from main.
int RunProgram(int argc, char** argv, const ProgramHooks& hooks) {
  return static_cast<int>(RunProgram(TCommandLine(argc, argv), hooks));
}

}  // namespace lw
