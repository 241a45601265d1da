#pragma once
// The column values of one listed file: PrintCol computes the display text (and, where that
// does not sort correctly, a sortable text) of any catalogue column for the file the walk
// has just reported. Cheap columns come from the walker's facts; everything that reads the
// file (checksums, titles, shortcuts, document and media properties) runs lazily, once per
// file, and only for columns that are asked for.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "columns/Checksums.h"
#include "columns/ColumnReader.h"
#include "columns/ColumnText.h"
#include "columns/FileSelType.h"
#include "foundation/FormatSettings.h"
#include "foundation/LocalTimeCache.h"
#include "platform/DirEnum.h"

namespace lw {

class MimeTypes;
class FileIcons;

/// What a search run sets once for all its files.
struct ColumnRunSettings {
  /// Number of trailing folder names of the column "Die letzten X Ordner" (at least 1).
  int DirRealDepth = 1;
  /// Every column the run will ask for (chosen columns, sort column): several checksum
  /// columns among them are computed in one read of each file.
  std::vector<TFileSelType> Columns;
  FormatSettings Format = FormatSettings::German();
};

/// Services of other modules that some columns need. Any of them may be missing; the columns
/// that need it then stay empty.
struct ColumnServices {
  /// File type descriptions (type columns) and the MIME type for the icon column.
  const MimeTypes* Mime = nullptr;
  /// The icon list the icon column indexes into.
  FileIcons* Icons = nullptr;
  /// The comment stored in a ".lnk" shell link; false when the file is no valid link.
  std::function<bool(const ColumnFile& file, std::string& description)> LinkDescription;
  /// The file-info columns (summary property sets), independent of the reader states.
  std::function<void(TFileSelType column, const ColumnFile& file, std::string& value)>
      FileInfoValue;
  /// The property readers (documents, version resources, pictures, EXIF, media).
  std::vector<std::unique_ptr<IColumnReader>> Readers;
};

/// Load state of a property reader for the current file.
enum class LoadState : std::uint8_t { NotTried, Loaded, NotAvailable };

/// The per-file column context. One object serves a whole search run on the walker's
/// thread: BeginFile, any number of PrintCol calls, EndFile, next file. Output strings are
/// the caller's and are overwritten, so a row can reuse its buffers.
class FileColumnContext {
 public:
  FileColumnContext(ColumnRunSettings settings, ColumnServices services);
  ~FileColumnContext();
  FileColumnContext(const FileColumnContext&) = delete;
  FileColumnContext& operator=(const FileColumnContext&) = delete;

  /// Starts a file: `folder` without trailing "/" (the root is "/"), `entry` as the walk
  /// reports it (its DirFd, when valid, is used to open the file). Both must stay valid
  /// until EndFile.
  void BeginFile(std::string_view folder, const FileEntry& entry);

  /// Computes one column of the current file. Both outputs are cleared first; `plainValue`
  /// stays empty when `value` sorts correctly by itself. Never throws: a column that cannot
  /// be computed stays empty, and a reader that fails empties only its own columns.
  void PrintCol(TFileSelType column, std::string& plainValue, std::string& value);
  /// The same for a column that is not sorted on: only the display text.
  void PrintValue(TFileSelType column, std::string& value);

  /// Ends the file: releases what the readers kept.
  void EndFile();

  /// The load state of a reader for the current file (for tests and diagnostics).
  LoadState ReaderState(ReaderKind kind) const {
    return FStates[static_cast<std::size_t>(kind)];
  }
  /// Whether a reader has claimed the current file.
  bool FileTypeDetected() const { return FFileTypeDetected; }
  /// Whether the current file's name is valid UTF-8 (found in the same pass over the name as
  /// its extension: a name of ASCII bytes alone needs no further look).
  bool NameIsValidUtf8() const;
  /// The facts of the current file as readers see them (its full path built on first use).
  const ColumnFile& File() {
    FullFileName();
    ScanNameFacts();
    return FFile;
  }

 private:
  /// The name's extension and whether it is ASCII, found in one pass over the name when a
  /// column first needs them (most listings need neither).
  void ScanNameFacts();
  static bool NeedsNameFacts(TFileSelType column);
  bool LoadReader(IColumnReader& reader);
  IColumnReader* ReaderFor(TFileSelType column) const;
  void Compute(TFileSelType column, std::string& plainValue, std::string& value, bool wantPlain);
  void TimeColumn(const FileTime& time, bool isDate, std::string& plainValue, std::string& value,
                  bool wantPlain);
  void Attributes(std::string& value);
  const std::string& DisplayPath();
  /// Folder + "/" + name, built for the first column or reader of the file that needs it.
  const std::string& FullFileName();
  /// A regular file, or a link to one: the only files whose contents are read (a FIFO or a
  /// device could block or change state when opened).
  bool IsReadableFile();
  const std::string& MimeType();
  bool Checksum(unsigned kind, std::string& value);

  ColumnRunSettings FSettings;
  ColumnServices FServices;
  unsigned FRunChecksums = ckNone;
  // Per file.
  const FileEntry* FEntry = nullptr;
  std::string FFullFileName;
  bool FHaveFullFileName = false;
  bool FNameAscii = false;  ///< the name has no byte above 0x7F (with FHaveNameFacts)
  bool FHaveNameFacts = false;
  /// A reader was loaded or a lazily computed value kept: EndFile has something to reset.
  bool FFileState = false;
  std::string FDisplayPath;
  bool FHaveDisplayPath = false;
  std::string FMimeType;
  bool FHaveMimeType = false;
  enum class Tri : std::uint8_t { Unknown, Yes, No } FReadable = Tri::Unknown;
  ColumnFile FFile;
  std::array<LoadState, kReaderKindCount> FStates{};
  bool FFileTypeDetected = false;
  unsigned FChecksumsDone = ckNone;   // digests computed (or attempted) for this file
  unsigned FChecksumsFailed = ckNone;
  ChecksumResult FChecksums;
  FileChecksummer FChecksummer;
  /// The file times' local time, day by day (see LocalTimeCache).
  LocalTimeCache FLocalTimes;
  /// The last file time split into its local moment: a file's date and time columns (and
  /// files saved in the same second) ask for the same one. Its date (year, month, day) is
  /// worked out from the local day number only when a column shows it.
  std::int64_t FMomentSeconds = 0;
  LocalMoment FMoment;
  std::int64_t FMomentDay = 0;
  bool FHaveMoment = false;
  bool FMomentHasDate = false;
  MomentFormat FDateFormat, FTimeFormat;
  std::string FUnusedPlain;
  FileEntry FScratch;  // attribute look-ups reuse it
};

/// The name without its extension: everything from the last "." on is removed ("archive.tar"
/// for "archive.tar.gz", "" for ".profile", the name itself when it has no dot).
std::string_view NameWithoutExtension(std::string_view name);
/// The extension with its dot (".gz"), empty when the name has no dot.
std::string_view NameExtension(std::string_view name);
/// The position of the last "." of a name (npos when it has none) and whether the name is
/// ASCII alone, in one pass over it, eight bytes at a time.
struct NameFacts {
  std::size_t LastDot = std::string_view::npos;
  bool Ascii = true;
};
NameFacts ScanName(std::string_view name);
/// The last `depth` folder names of `folder` ("Fotos/2020" for "/Daten/Fotos/2020" and 2);
/// the whole folder when it has no more than `depth` separators.
std::string_view LastFolders(std::string_view folder, int depth);
/// The attribute letters of FileAttr bits in the order A H R S C E T O Rp Sf.
std::string AttributeLetters(std::uint32_t attr);

}  // namespace lw
