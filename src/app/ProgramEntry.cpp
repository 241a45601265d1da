#include "app/ProgramEntry.h"

#include <unistd.h>

#include "app/BatchRun.h"
#include "app/BuiltInExample.h"
#include "foundation/SettingsPaths.h"
#include "foundation/FormatSettings.h"
#include "platform/Desktop.h"
#include "platform/FolderCommand.h"

namespace lw {
namespace {

void Print(std::FILE* f, const std::string& text) {
  std::fputs(text.c_str(), f);
  std::fflush(f);
}

bool AsksFor(const TCommandLine& cl, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (cl.ParamStr(1) == w) return true;
  return false;
}

}  // namespace

const std::vector<CommandLineKey>& CommandLineKeys() {
  static const std::vector<CommandLineKey> keys = {
      {"", "EINSTELLUNGEN.lwset",
       "Öffnet die Auflistungs-Einstellungen dieser Datei (nur als erster Parameter)."},
      {"ImportTemplate", "ImportTemplate=DATEI",
       "Öffnet diese Einstellungs-Datei, wenn der erste Parameter keine Datei ist."},
      {"Dir", "Dir=ORDNER[;ORDNER...]", "Fügt die Ordner der Ordnerliste hinzu."},
      {"SubDirs", "SubDirs=N",
       "Unterordner-Tiefe für die Ordner von Dir: -1 alle Ebenen, 0 keine, N Ebenen."},
      {"ExportTemplate", "ExportTemplate=NAME",
       "Stapelbetrieb: sucht und exportiert mit dieser Export-Vorlage ohne Fenster."},
      {"ExportFileName", "ExportFileName=DATEI", "Zieldatei des Exports im Stapelbetrieb."},
      {"FolderCmdInstall", "FolderCmdInstall=BESCHRIFTUNG",
       "Richtet den Ordner-Befehl des Dateimanagers mit dieser Beschriftung ein und endet."},
      {"FolderCmdRemove", "FolderCmdRemove", "Entfernt den Ordner-Befehl des Dateimanagers und endet."},
  };
  return keys;
}

std::string UsageText() {
  std::string text = std::string(kProgramName) + " " + kProgramVersion +
                     " - druckt und exportiert Auflistungen von Ordnerinhalten.\n\n"
                     "Aufruf: listwright [EINSTELLUNGEN.lwset] [Schlüssel=Wert ...]\n\n"
                     "Schlüssel (Groß-/Kleinschreibung egal, ein führendes \"-\" oder \"/\" "
                     "ist erlaubt):\n";
  for (const CommandLineKey& key : CommandLineKeys()) {
    text += "  ";
    text += key.Form;
    text += "\n      ";
    text += key.Help;
    text += "\n";
  }
  text +=
      "  --help, --version\n      Zeigt diese Hilfe bzw. die Programmversion.\n\n"
      "Ohne Parameter öffnet sich der Assistent; ohne Bildschirm läuft ein eingebautes "
      "Beispiel.\nRückgabewerte: 0 erledigt, 1 abgebrochen oder Fehler, 2 unbrauchbare "
      "Parameter.\n";
  return text;
}

ExitCode RunProgram(const TCommandLine& cl, const ProgramHooks& hooks) {
  if (AsksFor(cl, {"--help", "-h", "-?", "/?"})) {
    Print(hooks.Out, UsageText());
    return ExitCode::Ok;
  }
  if (AsksFor(cl, {"--version", "-V"})) {
    Print(hooks.Out, std::string(kProgramName) + " " + kProgramVersion + "\n");
    return ExitCode::Ok;
  }

  // The folder-command keys end the program right after their work; nothing else is read.
  if (cl.HasParamKey("FolderCmdInstall")) {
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
  if (cl.HasParam("FolderCmdRemove")) {
    const std::string error = FolderCmdRemove(kFolderCmdKey);
    if (!error.empty()) {
      Print(hooks.Err, error + "\n");
      return ExitCode::Failed;
    }
    return ExitCode::Ok;
  }

  SetLocalFormat();
  MuteLibraryWarnings();

  if (cl.HasParamKey("ExportTemplate")) {
    BatchOptions options;
    options.SettingsFile = SettingsFileName();
    options.Err = hooks.Err;
    options.ProgressLine = isatty(fileno(hooks.Err)) != 0;
    options.MayOpenFiles = HasDisplay();
    return RunBatch(cl, options);
  }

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

int RunProgram(int argc, char** argv, const ProgramHooks& hooks) {
  return static_cast<int>(RunProgram(TCommandLine(argc, argv), hooks));
}

}  // namespace lw
