/*
 * Builds a small demo run without a window. It writes the sample tree below the base folder, then
 * a settings file with a column set and two export templates. It then calls RunBatch once per
 * template with a command line built in code, each run writing to its own output file. The first
 * run that does not return Ok ends the example with that code, and only when both succeed is the
 * summary with both output paths printed to out.
 */
#include "app/BuiltInExample.h"

#include <cstdlib>
#include <filesystem>

#include "app/BatchRun.h"
#include "app/ProgramEntry.h"
#include "export/ExportSettings.h"
#include "foundation/AtomicFile.h"
#include "foundation/LmIni.h"
#include "foundation/LmProfile.h"
#include "foundation/SettingsPaths.h"

namespace fs = std::filesystem;

namespace lw {
namespace {

// One sample file: a path relative to the base folder and the text written into it.
struct SampleFile {
  const char* path;
  const char* content;
};

// A small tree with something for most columns to show.
constexpr SampleFile kSampleFiles[] = {
    {"Beispielordner/Liesmich.txt", "Veltrum Listwright listet diesen Ordner als Beispiel auf.\n"},
    {"Beispielordner/Startseite.html",
     "<!DOCTYPE html><html><head><title>Beispiel-Startseite</title></head><body></body></html>\n"},
    {"Beispielordner/Dokumente/Brief 2.txt", "Sehr geehrte Damen und Herren,\n"},
    {"Beispielordner/Dokumente/Brief 10.txt", "Mit freundlichen Grüßen\n"},
    {"Beispielordner/Dokumente/Tabelle.csv", "Name;Wert\nA;1\nB;2\n"},
    {"Beispielordner/Bilder/Hinweis.txt", "Hier könnten Bilder liegen.\n"},
    {"Beispielordner/Musik/Titel.m3u", "#EXTM3U\n"},
};

// The example's own settings file: two export templates and the columns to list.
void WriteExampleSettings(const std::string& file) {
  // Template0 holds the column list, the sort column and the group header. The export profiles
  // follow, each in a section named from kExportProfilePrefix plus its id, so 1 and 2 here.
  TLmIni ini(file);
  ini.WriteString("Template0", "Fields",
                  "fstFileNameExtReal,fstFileSizeBytes,fstFileModifyDate,fstFileModifyTime,"
                  "fstFileType,fstHTMLTitle,fstChecksumMD5,");
  ini.WriteString("Template0", "SortField", "fstFileNameExtReal");
  ini.WriteBool("Template0", "GroupHeader", true);
  const struct {
    int id;
    const char* name;
    TExpFormat format;
  } templates[] = {{1, "Beispiel-HTML", efHTML}, {2, "Beispiel-CSV", efCSV}};
  for (const auto& t : templates) {
    TExportSettings settings;
    settings.ExpFormat = t.format;
    settings.OpenAfterExport = false;
    settings.OverwritePrompt = false;  // the example writes the same files at every start
    const std::string section = std::string(kExportProfilePrefix) + std::to_string(t.id);
    settings.Save(ini, section, 0);
    // The names given here are the ones the command lines below pass as ExportTemplate=.
    TLmProfile profile;
    profile.Name = t.name;
    IniKeyWriter keys(ini, section);
    TLmProfile::DeclareNameKey(profile, keys);
  }
  TLmProfiles profiles;
  // MaxID equals the highest id written in the loop above.
  profiles.MaxID = 2;
  SaveKeys(profiles, ini, std::string(kExportProfilePrefix));
  ini.UpdateFile();
}

}  // namespace

std::string BuiltInExampleFolder() { return CacheHome() + "/Veltrum/Listwright/Beispiel"; }

ExitCode RunBuiltInExample(std::FILE* out, std::FILE* err, const std::string& baseFolder) {
  std::error_code ec;
  // Each file's parent folders are created first. A failing create_directories or write stops the
  // example with Failed before any settings are written.
  for (const SampleFile& f : kSampleFiles) {
    const fs::path path = fs::path(baseFolder) / f.path;
    fs::create_directories(path.parent_path(), ec);
    if (ec || !AtomicFile::WriteWholeFile(path.string(), f.content)) {
      std::fprintf(err, "Der Beispielordner \"%s\" kann nicht angelegt werden.\n",
                   baseFolder.c_str());
      return ExitCode::Failed;
    }
  }
  const std::string settings = baseFolder + "/Beispiel-Einstellungen.ini";
  WriteExampleSettings(settings);

  const std::string folder = baseFolder + "/Beispielordner";
  const std::string outputs[][2] = {{"Beispiel-HTML", baseFolder + "/Beispiel-Auflistung.html"},
                                    {"Beispiel-CSV", baseFolder + "/Beispiel-Auflistung.csv"}};
  // Out keeps its default and ProgressLine stays false, so the runs show no progress line; only
  // err is taken from the caller.
  BatchOptions options;
  options.SettingsFile = settings;
  options.Err = err;
  for (const auto& o : outputs) {
    // SubDirs=-1 lists every level of the sample tree. The first word stands for the program name
    // and is not read as an option.
    const TCommandLine cl(std::vector<std::string>{
        "listwright", "Dir=" + folder, "SubDirs=-1", "ExportTemplate=" + o[0],
        "ExportFileName=" + o[1]});
    const ExitCode code = RunBatch(cl, options);
    if (code != ExitCode::Ok) return code;
  }
  std::fprintf(out,
               "Beispiel: der Ordner \"%s\" wurde aufgelistet.\n"
               "Ausgabe:\n  %s\n  %s\n"
               "Eigene Auflistungen im Stapelbetrieb: listwright --help\n",
               folder.c_str(), outputs[0][1].c_str(), outputs[1][1].c_str());
  return ExitCode::Ok;
}

}  // namespace lw
