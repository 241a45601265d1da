#pragma once
// Writing a ZIP archive with deflate-compressed entries (libzip). Entries are either ready
// texts or streams produced piece by piece while the archive is compressed, so a large part
// never has to exist as one string. Nothing reaches the destination before Commit: the
// archive is written to a hidden temporary file in the destination folder and renamed into
// place once it is complete, so a failure leaves an existing file as it was.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/AtomicFile.h"

struct zip;

namespace lw {

/// A failed archive operation: the reason text and errno (0 when not a system error).
class ZipWriteError : public std::runtime_error {
 public:
  ZipWriteError(const std::string& reason, int systemError)
      : std::runtime_error(reason), FSystemError(systemError) {}
  int SystemError() const { return FSystemError; }

 private:
  int FSystemError;
};

/// Content produced in pieces. The archive asks for the size first (it must be exact), then
/// calls Rewind and Next until Next returns false. It may rewind and read again.
class ZipEntryStream {
 public:
  virtual ~ZipEntryStream() = default;
  /// The exact number of bytes all pieces add up to.
  virtual std::uint64_t Size() = 0;
  /// Starts again from the first piece.
  virtual void Rewind() = 0;
  /// Replaces piece with the next piece (which may be empty); false at the end.
  virtual bool Next(std::string& piece) = 0;
};

class DeflatedTempFile;

class TLmZipFile {
 public:
  /// Prepares an archive at fileName (an existing file is replaced on Commit). Throws
  /// ZipWriteError when the path cannot be used.
  explicit TLmZipFile(const std::string& fileName);
  /// Discards everything not committed; the destination stays as it was.
  ~TLmZipFile();
  TLmZipFile(const TLmZipFile&) = delete;
  TLmZipFile& operator=(const TLmZipFile&) = delete;

  /// Adds an entry with the given content. Backslashes in the name become "/".
  void AddText(const std::string& name, std::string content);
  /// Adds an entry whose content the stream produces while the archive is written.
  void AddStream(const std::string& name, std::unique_ptr<ZipEntryStream> stream);
  /// Adds an entry whose content is already deflated (finished); its compressed bytes are
  /// copied as they are. The part must live until Commit.
  void AddDeflated(const std::string& name, const DeflatedTempFile& part);
  /// Deflate level for entries added afterwards: 1 fastest .. 9 smallest, 0 the default.
  void SetCompressionLevel(int level) { FLevel = level; }

  /// Compresses and writes all entries and puts the archive in place. Throws ZipWriteError,
  /// or passes on an exception a stream threw; the destination is then unchanged.
  void Commit();

  /// The entry name as stored: backslashes replaced by "/".
  static std::string EntryName(const std::string& name);

 private:
  struct StreamSource;
  struct DeflatedSource;
  void AddSource(const std::string& name, void* source);
  [[noreturn]] void ThrowArchiveError(const std::string& what);

  std::string FFileName;
  std::unique_ptr<PendingTemporaryFile> FStaging;  // the archive until it is put in place
  zip* FArchive = nullptr;
  int FLevel = 0;
  std::vector<std::unique_ptr<std::string>> FTexts;
  std::vector<std::unique_ptr<StreamSource>> FStreams;
  std::vector<std::unique_ptr<DeflatedSource>> FDeflated;
};

}  // namespace lw
