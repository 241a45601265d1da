#include "export/excel/DeflatedTempFile.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "export/excel/LmZipFile.h"
#include "platform/OpenFile.h"

namespace lw {

namespace {

/// Pieces waiting for the helper at most; the caller waits beyond that.
constexpr std::size_t kMaxQueued = 4;
/// Compressed output is written in blocks of this size.
constexpr std::size_t kOutBlock = 256 * 1024;

/// The reason of a failure of the temporary file, which names where it lives: the
/// destination may be fine while the temporary folder is full or missing.
std::string TemporaryFileError(int err) {
  const char* base = std::getenv("TMPDIR");
  return "Temporäre Datei in \"" + std::string(base && *base ? base : "/tmp") + "\": " + SystemErrorText(err);
}

}  // namespace

struct DeflatedTempFile::Stream {
  z_stream Z{};
  std::vector<unsigned char> Out = std::vector<unsigned char>(kOutBlock);
  bool Open = false;
};

DeflatedTempFile::DeflatedTempFile(int level) : FLevel(std::clamp(level, 1, 9)) {
  FFd = OpenAnonymousTemporaryFile();
  if (FFd < 0) {
    const int err = errno;
    throw ZipWriteError(TemporaryFileError(err), err);
  }
  FStream = new Stream;
  // Raw deflate (negative window bits): the archive adds its own headers.
  if (deflateInit2(&FStream->Z, FLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    delete FStream;
    FStream = nullptr;
    close(FFd);
    throw ZipWriteError("deflate could not be started", 0);
  }
  FStream->Open = true;
  FCrc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
  FHelper = std::thread([this] { Run(); });
}

DeflatedTempFile::~DeflatedTempFile() {
  {
    std::lock_guard lock(FMutex);
    FClosing = true;
    FQueue.clear();  // an unfinished part is dropped, not compressed to its end
  }
  FChanged.notify_all();
  if (FHelper.joinable()) FHelper.join();
  if (FStream) {
    if (FStream->Open) deflateEnd(&FStream->Z);
    delete FStream;
  }
  if (FFd >= 0) close(FFd);
}

void DeflatedTempFile::ThrowIfFailed() {
  // Called with FMutex held.
  if (!FError.empty()) throw ZipWriteError(FError, FErrno);
}

void DeflatedTempFile::Append(std::string& piece) {
  if (FFinished) throw std::logic_error("a finished part cannot grow");
  if (piece.empty()) return;
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [this] { return FQueue.size() < kMaxQueued || !FError.empty(); });
  ThrowIfFailed();
  FQueue.push_back(std::move(piece));
  if (!FSpare.empty()) {
    piece = std::move(FSpare.back());
    FSpare.pop_back();
  }
  piece.clear();
  lock.unlock();
  FChanged.notify_all();
}

void DeflatedTempFile::Append(std::string_view text) {
  std::string piece(text);
  Append(piece);
}

void DeflatedTempFile::Finish() {
  if (FFinished) return;
  {
    std::lock_guard lock(FMutex);
    FClosing = true;
    FFinished = true;
  }
  FChanged.notify_all();
  FHelper.join();
  std::lock_guard lock(FMutex);
  ThrowIfFailed();
}

void DeflatedTempFile::Run() {
  for (;;) {
    std::string piece;
    bool last = false;
    {
      std::unique_lock lock(FMutex);
      FChanged.wait(lock, [this] { return !FQueue.empty() || FClosing; });
      if (FQueue.empty()) {
        // Closing: Finish ends the stream, the destructor only stops.
        if (!FFinished) return;
        last = true;
      } else {
        piece = std::move(FQueue.front());
        FQueue.pop_front();
      }
      if (!FError.empty()) {
        if (last) return;
        FChanged.notify_all();
        continue;  // after a failure pieces are only taken off the queue
      }
    }
    FChanged.notify_all();
    try {
      Compress(piece, last);
    } catch (const ZipWriteError& e) {
      std::lock_guard lock(FMutex);
      FError = e.what();
      FErrno = e.SystemError();
    }
    if (last) return;
    std::lock_guard lock(FMutex);
    if (FSpare.size() < kMaxQueued) FSpare.push_back(std::move(piece));
  }
}

void DeflatedTempFile::Compress(std::string& piece, bool last) {
  z_stream& z = FStream->Z;
  std::size_t offset = 0;
  // zlib counts in 32-bit units: a huge piece goes in slices.
  do {
    const std::size_t slice = std::min<std::size_t>(piece.size() - offset, 1u << 30);
    const auto* in = reinterpret_cast<const unsigned char*>(piece.data() + offset);
    FCrc = static_cast<std::uint32_t>(crc32(FCrc, in, static_cast<uInt>(slice)));
    FSize += slice;
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = static_cast<uInt>(slice);
    offset += slice;
    const int flush = last && offset >= piece.size() ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    do {
      z.next_out = FStream->Out.data();
      z.avail_out = static_cast<uInt>(FStream->Out.size());
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) throw ZipWriteError("deflate failed", 0);
      WriteOut(FStream->Out.data(), FStream->Out.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  } while (offset < piece.size());
  piece.clear();
}

void DeflatedTempFile::WriteOut(const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = pwrite(FFd, data, size, static_cast<off_t>(FCompressedSize));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw ZipWriteError(TemporaryFileError(err), err);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    FCompressedSize += static_cast<std::uint64_t>(n);
  }
}

long DeflatedTempFile::ReadCompressed(std::uint64_t offset, char* data, std::size_t size) const {
  if (offset >= FCompressedSize) return 0;
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, FCompressedSize - offset));
  for (;;) {
    const ssize_t n = pread(FFd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

}  // namespace lw
