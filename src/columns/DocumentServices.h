#pragma once
// Connects the column context to the document readers for the columns that do not go
// through a load state: the comment of ".lnk" shell links and the file-info columns
// (summary property sets).

#include "columns/FileColumnContext.h"

namespace lw {

/// Sets services.LinkDescription and services.FileInfoValue to the document readers.
void AddDocumentServices(ColumnServices& services);

/// The summary property set and property number a file-info column reads (title:
/// summary information 2, ..., source: media file summary information 4); false for other
/// columns.
bool FileInfoProperty(TFileSelType column, int& propertySet, std::uint32_t& propertyId);

}  // namespace lw
