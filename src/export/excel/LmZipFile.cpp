/*
 * Writes a zip archive through libzip to a hidden staging file, which Commit renames onto the
 * destination. Entries come from in-memory text, from pull streams read piece by piece while
 * zip_close runs, or from parts deflated ahead whose compressed bytes are copied as they are.
 * libzip reads every source only at zip_close, so the texts and source objects stay in the
 * object's own lists until then, and each deflated part must outlive Commit. An exception thrown
 * by a stream is caught in the C callback and rethrown by Commit. The destructor discards an
 * uncommitted archive and removes the staging file.
 */
#include "export/excel/LmZipFile.h"

#include "export/excel/DeflatedTempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace lw {

// Adapts a ZipEntryStream to libzip's callback source: Next hands out pieces, and Read copies them
// into libzip's buffer across calls, with Offset marking the position in the current piece.
struct TLmZipFile::StreamSource {
  std::unique_ptr<ZipEntryStream> Stream;
  std::string Piece;
  std::size_t Offset = 0;
  // Bytes handed out since the last ZIP_SOURCE_OPEN, checked against the size already reported by
  // STAT.
  std::uint64_t Delivered = 0;
  std::uint64_t Size = 0;
  // The stream's size is asked once and cached, so STAT and every check in Read see the same
  // value.
  bool SizeKnown = false;
  std::time_t MTime = std::time(nullptr);
  zip_error_t Error;
  // Only the first exception is kept; Commit rethrows it.
  std::exception_ptr Failure;

  StreamSource() { zip_error_init(&Error); }
  ~StreamSource() { zip_error_fini(&Error); }

  std::uint64_t KnownSize() {
    if (!SizeKnown) {
      Size = Stream->Size();
      SizeKnown = true;
    }
    return Size;
  }

  // Copies until len bytes are filled or Next returns false; an empty piece only fetches the next
  // one. Example: len 10, piece "abcdefgh" at Offset 5 gives 3 bytes, then the next piece fills
  // the remaining 7.
  zip_int64_t Read(char* data, std::uint64_t len) {
    std::uint64_t done = 0;
    while (done < len) {
      if (Offset >= Piece.size()) {
        Piece.clear();
        Offset = 0;
        if (!Stream->Next(Piece)) break;
        continue;
      }
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(len - done, Piece.size() - Offset));
      std::memcpy(data + done, Piece.data() + Offset, n);
      Offset += n;
      done += n;
    }
    Delivered += done;
    // A stream that gives more bytes than its size, or ends (done 0) short of it, fails with an
    // internal error because the size was already promised. Example: size 100 with Delivered 100
    // and done 0 returns 0, the normal end.
    if (Delivered > KnownSize() || (done == 0 && Delivered != KnownSize())) {
      zip_error_set(&Error, ZIP_ER_INTERNAL, 0);
      return -1;
    }
    return static_cast<zip_int64_t>(done);
  }

  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* self = static_cast<StreamSource*>(userdata);
    try {
      switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
          return ZIP_SOURCE_SUPPORTS_READABLE;
        case ZIP_SOURCE_STAT: {
          auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &self->Error);
          if (!st) return -1;
          zip_stat_init(st);
          st->size = self->KnownSize();
          st->mtime = self->MTime;
          st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
          return sizeof(zip_stat_t);
        }
        // libzip may open a source more than once, so each open rewinds the stream and resets the
        // piece and the byte count.
        case ZIP_SOURCE_OPEN:
          self->Stream->Rewind();
          self->Piece.clear();
          self->Offset = 0;
          self->Delivered = 0;
          return 0;
        case ZIP_SOURCE_READ:
          return self->Read(static_cast<char*>(data), len);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
          return 0;
        case ZIP_SOURCE_ERROR:
          return zip_error_to_data(&self->Error, data, len);
        default:
          zip_error_set(&self->Error, ZIP_ER_OPNOTSUPP, 0);
          return -1;
      }
    } catch (...) {
      // Exceptions must not cross the C library; Commit passes this one on.
      if (!self->Failure) self->Failure = std::current_exception();
      zip_error_set(&self->Error, ZIP_ER_INTERNAL, 0);
      return -1;
    }
  }
};

/// An entry deflated ahead: the archive is told the method, sizes and CRC-32 and copies the
/// compressed bytes without compressing them again.
struct TLmZipFile::DeflatedSource {
  // Not owned: the caller's finished part, read by pointer.
  const DeflatedTempFile* Part = nullptr;
  std::uint64_t Offset = 0;
  std::time_t MTime = std::time(nullptr);
  zip_error_t Error;

  DeflatedSource() { zip_error_init(&Error); }
  ~DeflatedSource() { zip_error_fini(&Error); }

  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* self = static_cast<DeflatedSource*>(userdata);
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &self->Error);
        if (!st) return -1;
        zip_stat_init(st);
        // Reporting the sizes, CRC and deflate method lets libzip store the bytes as they come
        // instead of compressing them again.
        st->size = self->Part->Size();
        st->comp_size = self->Part->CompressedSize();
        st->crc = self->Part->Crc();
        st->comp_method = ZIP_CM_DEFLATE;
        st->mtime = self->MTime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                     ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN:
        self->Offset = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        // Reads from Offset; a negative result becomes a read error carrying errno, and 0 ends the
        // entry.
        const long n = self->Part->ReadCompressed(self->Offset, static_cast<char*>(data),
                                                  static_cast<std::size_t>(len));
        if (n < 0) {
          zip_error_set(&self->Error, ZIP_ER_READ, errno);
          return -1;
        }
        self->Offset += static_cast<std::uint64_t>(n);
        return n;
      }
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->Error, data, len);
      default:
        zip_error_set(&self->Error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

TLmZipFile::TLmZipFile(const std::string& fileName) : FFileName(fileName) {
  // libzip writes its own temporary file next to the archive's path and renames it onto that
  // path. The archive's path is a hidden staging file of ours, renamed onto the destination
  // on Commit: so no visible half-written file ever appears, an interrupted run leaves only
  // hidden names, and a signal that ends the program removes the staging file.
  constexpr std::size_t kLibzipSuffix = 7;  // ".XXXXXX" after the archive's name
  // The name is derived from the destination, given the length of the suffix libzip appends to the
  // archive's path.
  std::string staging = TemporaryNameTemplate(fileName, kLibzipSuffix);
  // mkostemp fills in the template and creates the file exclusively; O_CLOEXEC keeps the
  // descriptor from child processes.
  const int fd = mkostemp(staging.data(), O_CLOEXEC);
  if (fd < 0) throw ZipWriteError(std::strerror(errno), errno);
  // The staging file's permissions are what libzip gives the archive: those of the file it
  // replaces, or what a plain open would give a new file.
  fchmod(fd, PermissionsForReplacing(fileName));
  close(fd);
  FStaging = std::make_unique<PendingTemporaryFile>(staging);
  int code = 0;
  // ZIP_TRUNCATE: whatever is at the path now is not read; it is replaced on Commit.
  FArchive = zip_open(staging.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // On failure the staging file is removed and libzip's code becomes a message plus, for system
  // errors only, the errno.
  if (!FArchive) {
    unlink(staging.c_str());
    FStaging.reset();
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string reason = zip_error_strerror(&error);
    const int sys = zip_error_system_type(&error) == ZIP_ET_SYS ? zip_error_code_system(&error) : 0;
    zip_error_fini(&error);
    throw ZipWriteError(reason, sys);
  }
}

TLmZipFile::~TLmZipFile() {
  if (FArchive) zip_discard(FArchive);
  if (FStaging) unlink(FStaging->Path().c_str());
}

// Zip entry names use '/', so backslashes are turned into slashes.
std::string TLmZipFile::EntryName(const std::string& name) {
  std::string out = name;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The errno is passed on only for system-type errors, 0 otherwise; what prefixes the message.
void TLmZipFile::ThrowArchiveError(const std::string& what) {
  zip_error_t* error = zip_get_error(FArchive);
  const int sys = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
  throw ZipWriteError(what + zip_error_strerror(error), sys);
}

// libzip owns the source only once zip_file_add succeeds, so on failure it is freed here.
// ZIP_FL_OVERWRITE replaces an entry of the same name.
void TLmZipFile::AddSource(const std::string& name, void* source) {
  auto* src = static_cast<zip_source_t*>(source);
  const std::string entry = EntryName(name);
  const zip_int64_t index = zip_file_add(FArchive, entry.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(src);
    ThrowArchiveError(entry + ": ");
  }
  // The level is clamped to 0..9; a level of 12 gives 9.
  if (zip_set_file_compression(FArchive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                               static_cast<zip_uint32_t>(std::clamp(FLevel, 0, 9))) != 0)
    ThrowArchiveError(entry + ": ");
}

void TLmZipFile::AddText(const std::string& name, std::string content) {
  // Each text lives in its own heap string so its buffer keeps its address while FTexts grows;
  // zip_source_buffer with freep 0 neither copies nor frees it.
  FTexts.push_back(std::make_unique<std::string>(std::move(content)));
  const std::string& text = *FTexts.back();
  zip_source_t* src = zip_source_buffer(FArchive, text.data(), text.size(), 0);
  if (!src) ThrowArchiveError(name + ": ");
  AddSource(name, src);
}

void TLmZipFile::AddStream(const std::string& name, std::unique_ptr<ZipEntryStream> stream) {
  auto source = std::make_unique<StreamSource>();
  source->Stream = std::move(stream);
  // The callback gets the raw pointer; the unique_ptr moved into FStreams keeps it valid until
  // close.
  zip_source_t* src = zip_source_function(FArchive, &StreamSource::Callback, source.get());
  if (!src) ThrowArchiveError(name + ": ");
  FStreams.push_back(std::move(source));
  AddSource(name, src);
}

void TLmZipFile::AddDeflated(const std::string& name, const DeflatedTempFile& part) {
  // STAT reports the part's final sizes and CRC, which exist only once it is finished.
  if (!part.Finished()) throw std::logic_error("a deflated part is added once it is finished");
  auto source = std::make_unique<DeflatedSource>();
  source->Part = &part;
  zip_source_t* src = zip_source_function(FArchive, &DeflatedSource::Callback, source.get());
  if (!src) ThrowArchiveError(name + ": ");
  FDeflated.push_back(std::move(source));
  // The entry keeps the default method: the source's own (deflate) is then copied as it is.
  const std::string entry = EntryName(name);
  if (zip_file_add(FArchive, entry.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
    zip_source_free(src);
    ThrowArchiveError(entry + ": ");
  }
}

void TLmZipFile::Commit() {
  // A second Commit, or one after a failed Commit, finds no archive and throws.
  if (!FArchive) throw ZipWriteError("archive already written", 0);
  if (zip_close(FArchive) == 0) {
    FArchive = nullptr;
    // FArchive is already null here but FStaging is kept, so the destructor unlinks the written
    // staging file.
    if (rename(FStaging->Path().c_str(), FFileName.c_str()) != 0) {
      const int err = errno;
      throw ZipWriteError(std::strerror(err), err);  // the destructor removes the staging file
    }
    // Dropping FStaging after a successful rename keeps the destructor from removing the renamed
    // file.
    FStaging.reset();
    return;
  }
  // When a stream threw, its own exception is passed on in place of libzip's generic internal
  // error.
  for (const auto& s : FStreams) {
    if (s->Failure) {
      zip_discard(FArchive);
      FArchive = nullptr;
      std::rethrow_exception(s->Failure);
    }
  }
  // The message and errno are copied before zip_discard, since the error belongs to the archive
  // being freed.
  zip_error_t* error = zip_get_error(FArchive);
  const int sys = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
  const std::string reason = zip_error_strerror(error);
  zip_discard(FArchive);
  FArchive = nullptr;
  throw ZipWriteError(reason, sys);
}

}  // namespace lw
