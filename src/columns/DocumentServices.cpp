/*
 * Maps the file-info columns to summary property sets and plugs two hooks into the column
 * services: one for shell-link descriptions and one for file-info values. Both hooks open the file
 * through its directory descriptor and open name, then hand the reader the opened file's path.
 * When opening fails, the link hook reports false and the file-info hook leaves the value
 * untouched.
 */
#include "columns/DocumentServices.h"

#include "columns/readers/DocInfo.h"
#include "columns/readers/PropertySet.h"
#include "columns/readers/ShellLink.h"
#include "platform/ReadOnlyFile.h"

namespace lw {

// Property sets: 0 summary information, 1 document summary information, 2 media file summary
// information.
bool FileInfoProperty(TFileSelType column, int& propertySet, std::uint32_t& propertyId) {
  // Property numbers within each set: title 2, subject 3, author 4, keywords 5, comments 6 and
  // revision number 9 of set 0; category is 2 of set 1; source is 4 of set 2.
  switch (column) {
    case fstFileInfoTitle: propertySet = 0; propertyId = 2; return true;
    case fstFileInfoSubject: propertySet = 0; propertyId = 3; return true;
    case fstFileInfoCategory: propertySet = 1; propertyId = 2; return true;
    case fstFileInfoKeyWords: propertySet = 0; propertyId = 5; return true;
    case fstFileInfoComments: propertySet = 0; propertyId = 6; return true;
    case fstFileInfoSource: propertySet = 2; propertyId = 4; return true;
    case fstFileInfoAuthor: propertySet = 0; propertyId = 4; return true;
    case fstFileInfoRevNumber: propertySet = 0; propertyId = 9; return true;
    default: return false;
  }
}

void AddDocumentServices(ColumnServices& services) {
  services.LinkDescription = [](const ColumnFile& file, std::string& description) {
    readers::TShellLinkInfo info;
    const ReadOnlyFile opened(file.DirFd, file.OpenName);
    // A failed open or link read returns false, and FileColumnContext then clears the value of its
    // link-description column.
    if (!opened.IsOpen() || !GetLinkInfo(opened.Path(), info)) return false;
    description = info.Description;
    return true;
  };
  services.FileInfoValue = [](TFileSelType column, const ColumnFile& file, std::string& value) {
    int set = 0;
    std::uint32_t id = 0;
    if (!FileInfoProperty(column, set, id)) return;
    // FileInfoProperty only yields sets 0, 1 and 2, so every set other than 0 and 1 is the media
    // file summary set.
    const readers::Guid guid = set == 0   ? readers::GUID_SummaryInformation()
                               : set == 1 ? readers::GUID_DocumentSummaryInformation()
                                          : readers::GUID_MediaFileSummaryInformation();
    const ReadOnlyFile opened(file.DirFd, file.OpenName);
    if (opened.IsOpen()) value = GetFileSummaryInfo(opened.Path(), guid, id);
  };
}

}  // namespace lw
