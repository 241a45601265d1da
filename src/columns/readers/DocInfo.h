#pragma once
// Properties stored inside files: document information of office and PDF files, version
// resources of programs, the summary property sets of compound files and the description of
// shell links. This header is the whole interface the value function uses.
//
// Every function here is safe on any input: it opens the file once, reads only the parts it
// needs (headers, directories, the property streams; never a whole PDF or program), never
// throws, and on a missing, damaged or foreign file returns false or an empty text with the
// record cleared. The optional diagnostic says what went wrong (code, file, offset).
//
// Example (one lazy load of the document columns of a file):
//   lw::TOfficeDocInfo info;
//   if (lw::GetDocInfo(path, info)) title = info.Title;

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "columns/readers/ByteSource.h"
#include "columns/readers/PropertySet.h"
#include "columns/readers/ShellLink.h"
#include "foundation/DateTime.h"

namespace lw {

using readers::ReadDiagnostic;

/// Bits of TOfficeDocInfo::Found: which fields the file really stored.
enum TDocInfoField : std::uint32_t {
  difTitle = 1u << 0, difSubject = 1u << 1, difAuthor = 1u << 2, difKeywords = 1u << 3,
  difComments = 1u << 4, difCategory = 1u << 5, difTemplate = 1u << 6,
  difLastSavedBy = 1u << 7, difRevisionNumber = 1u << 8, difEditingTime = 1u << 9,
  difLastPrinted = 1u << 10, difCreated = 1u << 11, difLastSaved = 1u << 12,
  difPageCount = 1u << 13, difWordCount = 1u << 14, difCharCount = 1u << 15,
  difCreatingApplication = 1u << 16, difPageSizes = 1u << 17,
};

/// Document information of one file. Cleared: all texts empty, all numbers 0.
struct TOfficeDocInfo {
  std::string Title, Subject, Author, Keywords, Comments, Category, Template, LastSavedBy,
      RevisionNumber;
  std::int32_t EditingTimeSec = 0;  ///< total editing time in seconds
  TDateTime LastPrinted = 0, Created = 0, LastSaved = 0;  ///< local time; 0 = none
  std::int32_t PageCount = 0, WordCount = 0, CharCount = 0;
  std::string CreatingApplication;
  std::string PageSizes;  ///< e.g. "210 x 297, 297 x 210" (millimetres, first ten pages)
  std::string UserDefined1, UserDefined2, UserDefined3, UserDefined4;  ///< never filled
  std::uint32_t Found = 0;  ///< TDocInfoField bits of the fields the file stored

  bool has(TDocInfoField field) const { return (Found & field) != 0; }
  void Clear() { *this = TOfficeDocInfo{}; }
};

/// Version resource of a program file.
struct TFileVersionInfo {
  std::string FileType;  ///< left empty here: the caller fills in the desktop's type name
  std::string CompanyName, FileDescription, FileVersion, InternalName, Copyright, Trademarks,
      OriginalFileName, ProductName, ProductVersion, Comments, SpecialBuildStr, PrivateBuildStr,
      FileFunction;
  bool DebugBuild = false, PreRelease = false, SpecialBuild = false, PrivateBuild = false,
       Patched = false, InfoInferred = false;

  void Clear() { *this = TFileVersionInfo{}; }
};

/// The eight file-info columns, read from the summary property sets in one pass.
struct TFileInfoProperties {
  std::string Title, Subject, Category, Keywords, Comments, Source, Author, RevisionNumber;
};

// ---- extension tests (the extension with its dot, compared in lower case) -------------------

/// ".doc" ".dot" ".docx" ".xls" ".xlt" ".xla" ".xlsx" ".pps" ".ppt" ".pptx".
bool IsMSOfficeDocInfoFile(std::string_view fileName);
/// OpenDocument and its predecessors: ".odt" ".ott" ".sxw" ".stw" ".ods" ".ots" ".sxc" ".stc"
/// ".odp" ".otp" ".sxi" ".sti" ".odg" ".otg" ".sxd" ".std".
bool IsOpenOfficeDocInfoFile(std::string_view fileName);
/// A name ending in ".pdf" (letter case ignored).
bool IsPDFDocInfoFile(std::string_view fileName);
/// ".exe" ".dll" ".ocx" ".vdx".
bool IsFileVersionInfoFile(std::string_view fileName);

// ---- readers ------------------------------------------------------------------------------

/// Document information by extension: office list -> GetMSOfficeDocInfo, OpenDocument list ->
/// GetOpenOfficeDocInfo, ".pdf" -> GetPDFDocInfo; any other name clears the record and gives
/// false. A failing reader clears the record and gives false.
bool GetDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                ReadDiagnostic* diagnostic = nullptr);

/// Legacy binary office files (compound file with summary information) and the zipped XML
/// office formats (docProps/core.xml and docProps/app.xml). The container is recognised by
/// its content, so a renamed file is still read.
bool GetMSOfficeDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                        ReadDiagnostic* diagnostic = nullptr);

/// GetMSOfficeDocInfo for the legacy binary files (compound file) only, which need no ZIP
/// library; nothing (and the record cleared) when the file is no compound file.
std::optional<bool> GetBinaryOfficeDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                                           ReadDiagnostic* diagnostic = nullptr);

/// OpenDocument meta.xml. True for every readable archive, also one without meta.xml.
bool GetOpenOfficeDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                          ReadDiagnostic* diagnostic = nullptr);

/// PDF information dictionary, page count and the sizes of the first ten pages. A PDF that
/// cannot be opened (damaged, encrypted with a password) gives false; nothing is printed.
bool GetPDFDocInfo(const std::string& fileName, TOfficeDocInfo& info,
                   ReadDiagnostic* diagnostic = nullptr);

/// Version resource of a program file. Runs only for files whose headers make them an
/// executable; true when the version resource was read.
bool GetFileVersionInfo(const std::string& fileName, TFileVersionInfo& info,
                        ReadDiagnostic* diagnostic = nullptr);

/// The "FileFunction" text for a fixed file type and subtype ("Application", "DLL", ...).
std::string FileFunctionText(std::uint32_t fileType, std::uint32_t fileSubtype);

/// One property of a summary property set of a compound file: its text when stored as an
/// 8-bit or a wide string, empty otherwise and on any failure.
/// Example: GetFileSummaryInfo(path, readers::GUID_SummaryInformation(), 2) is the title.
std::string GetFileSummaryInfo(const std::string& fileName, const readers::Guid& summaryType,
                               std::uint32_t propertyId, ReadDiagnostic* diagnostic = nullptr);

/// All eight file-info properties with one opening of the file (empty texts on failure):
/// title 2, subject 3, keywords 5, comments 6, author 4, revision 9 of the summary
/// information, category 2 of the document summary information, source 4 of the media file
/// summary information. True when the file is a compound file.
bool GetFileInfoProperties(const std::string& fileName, TFileInfoProperties& info,
                           ReadDiagnostic* diagnostic = nullptr);

/// Reads a shell link (".lnk"); false and a cleared record when it is not a valid link.
bool GetLinkInfo(const std::string& fileName, readers::TShellLinkInfo& info,
                 ReadDiagnostic* diagnostic = nullptr);

}  // namespace lw
