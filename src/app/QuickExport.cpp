/*
 * Runs one export with the stored export settings after asking for a file. The settings and field
 * properties are read without writing anything back. A save dialog proposes the last destination's
 * folder and name with the proposed format's extension, and the chosen file's extension picks the
 * format. The settings are written back only when the export run passed its checks.
 */
#include "app/QuickExport.h"

#include <algorithm>

#include "export/ExportSettings.h"
#include "foundation/LmIni.h"

namespace lw {
namespace {

// Returns the extension with its dot in lower case, or an empty string when no dot follows the
// last slash: "Liste.CSV" gives ".csv", while "/a.b/Liste" gives "".
std::string LowerExtension(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  const auto dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // A path directly under the root keeps its slash: "/liste.csv" gives "/", "a/b.csv" gives "a",
  // and a bare name gives an empty folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::vector<TExpFormat>& QuickExportFormats() {
  static const std::vector<TExpFormat> formats = {efHTML, efExcel, efCSV, efTXT, efRTF, efXML};
  return formats;
}

TExpFormat QuickExportFormatOf(const std::string& fileName, TExpFormat fallback) {
  const std::string ext = LowerExtension(fileName);
  // ".html" maps to HTML in addition to whatever extension the list gives that format; an empty
  // extension matches nothing.
  if (ext == ".html") return efHTML;
  for (TExpFormat format : QuickExportFormats())
    if (!ext.empty() && ext == ExpFormatExtension(format)) return format;
  return fallback;
}

bool RunQuickExport(TExportAssi& assi, ExportServices& services) {
  if (!services.Messages) return false;
  IMessages& messages = *services.Messages;
  const std::string state(kExportSettingsSection);
  TExportSettings settings;
  {
    // This ini is destroyed at the end of the block, before the export runs; with SaveAtFree off,
    // loading never writes the file.
    TLmIni ini(assi.IniFileName, assi.IniFormat, services.Messages);
    ini.SaveAtFree = false;
    settings.Load(ini, state, assi.HtmlTemplateID);
    LoadFieldProps(assi.Fields, ini, state, assi.FieldsAllowMove, assi.FieldsAllowHide);
    if (services.OnLoadSettings) services.OnLoadSettings(ini, state);
  }
  const auto& formats = QuickExportFormats();
  const bool usable = std::find(formats.begin(), formats.end(), settings.ExpFormat) != formats.end();
  const TExpFormat proposed = usable ? settings.ExpFormat : efHTML;

  FileDialogRequest request;
  request.Title = "Exportieren";
  request.DefaultExt = ExpFormatExtension(proposed).substr(1);
  const std::string last = settings.DestFileHistory.empty() ? std::string()
                                                            : settings.DestFileHistory.front();
  request.InitialDir = last.empty() ? assi.DestDir : FolderOf(last);
  // Proposes the last name without its last extension, followed by the proposed format's
  // extension; a name without a dot is kept whole.
  request.FileName = last.empty() ? std::string("Liste") + ExpFormatExtension(proposed)
                                  : DestinationWithExtension(
                                        NameOf(last).substr(0, NameOf(last).rfind('.')),
                                        ExpFormatExtension(proposed));
  for (size_t i = 0; i < formats.size(); ++i) {
    const std::string ext = ExpFormatExtension(formats[i]);
    request.Filters.push_back({std::string(ExpFormatToCaption(formats[i])) + " (*" + ext + ")",
                               "*" + ext});
    if (formats[i] == proposed) request.FilterIndex = static_cast<int>(i);
  }
  request.OverwritePrompt = true;
  const auto chosen = messages.SaveFileName(request);
  if (!chosen || chosen->empty()) return false;

  settings.ExpFormat = QuickExportFormatOf(*chosen, proposed);
  settings.Destination = DestinationWithExtension(*chosen, ExpFormatExtension(settings.ExpFormat));
  settings.CopyToClipBoard = false;
  // The save dialog has asked before overwriting.
  const bool overwritePrompt = settings.OverwritePrompt;
  // OverwritePrompt is off only for this run and is restored afterwards, so the stored value stays
  // as it was.
  settings.OverwritePrompt = false;
  const ExportRunResult result = RunExport(assi, settings, false, services);
  settings.OverwritePrompt = overwritePrompt;
  // The settings are saved whenever the checks passed, even if nothing was exported; the return
  // value tells only whether something was written.
  if (result.CheckPassed) {
    TLmIni ini(assi.IniFileName, assi.IniFormat, services.Messages);
    settings.Save(ini, state, assi.HtmlTemplateID);
    ini.UpdateFile();
  }
  return result.Exported;
}

}  // namespace lw
