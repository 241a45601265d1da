// The XLSX module, "listwright-xlsx.so": the Excel writer with its workbook and ZIP archive
// (libzip, zlib, libdeflate). The program loads it on the first Excel run (see
// export/excel/ExcelWriterFactory.cpp), so other runs never load those libraries.
#include "export/excel/ExcelExport.h"

extern "C" __attribute__((visibility("default"))) lw::ExportWriter* LwNewExcelWriter(
    lw::ExcelWriterSettings* settings) {
  return new lw::ExcelWriter(std::move(*settings));
}
