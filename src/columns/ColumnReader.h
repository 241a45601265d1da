#pragma once
// How the property readers (documents, version resources, pictures, EXIF data, audio and
// video information) plug into the per-file column context. The context decides per file
// whether and when a reader runs: lazily, on the first chosen column that needs it, at most
// once per file, and not at all once another reader has claimed the file (see
// FileColumnContext for the rule).

#include <string>
#include <string_view>
#include <vector>

#include "columns/FileSelType.h"
#include "foundation/FormatSettings.h"

namespace lw {

struct FileEntry;

/// The readers whose load states the context keeps. A file is claimed by the first of them
/// that loads it; only pictures and EXIF data may both load the same file.
enum class ReaderKind { Document, VersionInfo, Picture, Exif, Media };
inline constexpr int kReaderKindCount = 5;

/// The file a reader is asked about. The views stay valid for the file's time in the context.
struct ColumnFile {
  std::string_view Folder;        ///< the folder, without trailing "/" (the root is "/")
  std::string_view Name;          ///< the file name, raw bytes
  std::string_view FullFileName;  ///< Folder + "/" + Name (a NUL follows it)
  std::string_view FileExt;       ///< the extension with its dot as written; may be empty
  /// The folder's open descriptor while the walk reports the file, else AT_FDCWD. Open the
  /// file as openat(DirFd, OpenName, ...): this works at any path length.
  int DirFd = -1;
  const char* OpenName = "";      ///< Name when DirFd is a folder, else FullFileName
  const FileEntry* Entry = nullptr;  ///< the walker's facts (type, size, times)
};

/// A property reader as the column context drives it. Implementations must not throw; a
/// failure means "no data for this file".
class IColumnReader {
 public:
  virtual ~IColumnReader() = default;

  virtual ReaderKind Kind() const = 0;
  /// Whether this reader computes the column's value.
  virtual bool Provides(TFileSelType column) const = 0;
  /// A cheap test before any reading (usually the extension): whether to try the file.
  virtual bool Accepts(const ColumnFile& file) const = 0;
  /// Reads the file; true when it produced data for it.
  virtual bool Load(const ColumnFile& file) = 0;
  /// Writes one of its columns. `loaded` tells whether Load succeeded for this file (a reader
  /// that was never run or failed gets false). Both outputs come in cleared; leave
  /// `plainValue` empty when the display text sorts correctly.
  virtual void Value(TFileSelType column, bool loaded, const FormatSettings& fs,
                     std::string& plainValue, std::string& value) = 0;
  /// Drops whatever Load kept; called when the file is done.
  virtual void Release() = 0;
  /// The columns the run will ask for (chosen and sort columns), told once before the first
  /// file, so a reader can read no more than they need. A reader never told reads everything.
  virtual void UseColumns(const std::vector<TFileSelType>& /*columns*/) {}
};

}  // namespace lw
