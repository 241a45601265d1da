#pragma once
// Readers behind GetDocInfo, each on an already opened source. They throw ReadError (or a
// library's exception); the public functions of DocInfo.h catch.

#include <functional>
#include <string>

#include "columns/readers/ByteSource.h"
#include "columns/readers/DocInfo.h"

namespace lw::readers {

/// docProps/core.xml and docProps/app.xml of a zipped XML office file.
bool ReadOfficeXmlInfo(const ByteSource& source, TOfficeDocInfo& info);
/// meta.xml of an OpenDocument file.
bool ReadOpenDocumentInfo(const ByteSource& source, TOfficeDocInfo& info);
/// Runs `read`, turning whatever it throws into `diagnostic` and false.
bool GuardedRead(const std::string& fileName, ReadDiagnostic* diagnostic, const std::function<bool()>& read);
/// Information dictionary and pages of a PDF file.
bool ReadPdfInfo(const std::string& fileName, TOfficeDocInfo& info);

}  // namespace lw::readers
