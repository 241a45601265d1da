/*
 * Implements TExportAssi's setters, the HTML hook, the record filter's skipping step and Execute.
 * Execute takes the reset snapshot, then either runs the batch export from the command line or
 * hands the component to the dialog callback.
 */
#include "export/ExportAssi.h"

#include <algorithm>
#include <stdexcept>

#include "export/ExportRun.h"

namespace lw {

TExportAssi::TExportAssi() = default;

// Both lists get the same contents, so a later field reset restores exactly this list.
void TExportAssi::SetFields(const TExpFieldList& list) {
  Fields.Assign(list);
  DefFields.Assign(list);
}

void TExportAssi::SetDefFields(const TExpFieldList& list) { DefFields.Assign(list); }

void TExportAssi::SetFieldsHeader(const TExpFieldList& list) { FieldsHeader.Assign(list); }

void TExportAssi::SetSelectedKeys(const std::vector<std::string>& keys) { SelectedKeys = keys; }

void TExportAssi::DoGetHtmlCode(THtmlPart part, std::string& code) {
  if (OnGetHtmlCode) OnGetHtmlCode(*this, part, code);
}

// Stops as soon as OnGetRecordKey reports the end or gives a listed key. Each skipped record is
// advanced with OnNextRecord and counted in RecNo. Example: keys {"b"} and records a, b: a is
// skipped with RecNo + 1, and the loop stops on b. Each test is a linear search of SelectedKeys.
void TExportAssi::SkipUnselected() {
  std::string key;
  while (OnGetRecordKey(*this, key) &&
         std::find(SelectedKeys.begin(), SelectedKeys.end(), key) == SelectedKeys.end()) {
    OnNextRecord(*this);
    ++RecNo;
  }
}

// The check for an empty IniFileName throws before any state changes. The batch run needs both key
// names to be non-empty and both present on the command line. Without a dialog callback the result
// is false.
bool TExportAssi::Execute(const TCommandLine& commandLine, ExportServices& services,
                          const ShowDialogEvent& showDialog) {
  if (IniFileName.empty()) throw std::logic_error("IniFileName darf nicht leer sein");
  DefFields.Assign(Fields);
  if (!ParamTemplate.empty() && !ParamFileName.empty() &&
      commandLine.HasParamKey(ParamTemplate) && commandLine.HasParamKey(ParamFileName)) {
    return RunBatchExport(*this, commandLine.ParamValue(ParamTemplate),
                          commandLine.ParamValue(ParamFileName), services);
  }
  return showDialog ? showDialog(*this) : false;
}

}  // namespace lw
