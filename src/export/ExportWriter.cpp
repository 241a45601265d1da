/*
 * Default TextCells: each text becomes the Value of one reused cell, which is handed to Cell.
 */
#include "export/ExportWriter.h"

#include "export/ExportAssi.h"

namespace lw {

void ExportWriter::TextCells(ExportRunState& run, std::string& line,
                             std::span<TExpField* const> fields,
                             std::span<const std::string_view> texts) {
  TExpCellValue cell;
  // texts is indexed by field position, so it must hold at least as many entries as fields.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    cell.Value.assign(texts[i]);
    Cell(run, line, *fields[i], cell);
  }
}

}  // namespace lw
