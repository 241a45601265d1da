#include "export/excel/DeflatedTempFile.h"

#include <libdeflate.h>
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

/// The text each block holds (the last block: at most this).
constexpr std::size_t kBlockSize = 256 * 1024;
/// The window of deflate: the text before a block that its matches may refer to.
constexpr std::size_t kWindow = 32 * 1024;
/// Threads that compress blocks.
constexpr std::size_t kCompressors = 2;
/// Blocks handed over and not yet written at most; the caller waits beyond that. Besides the
/// blocks being compressed, this leaves room for blocks waiting for a compressor and for
/// compressed blocks waiting for an earlier one to be written.
constexpr std::size_t kMaxInFlight = 3 * kCompressors;

/// The reason of a failure of the temporary file, which names where it lives: the
/// destination may be fine while the temporary folder is full or missing.
std::string TemporaryFileError(int err) {
  const char* base = std::getenv("TMPDIR");
  return "Temporäre Datei in \"" + std::string(base && *base ? base : "/tmp") + "\": " + SystemErrorText(err);
}

}  // namespace

/// A block of the text, the window before it, and what it compresses to.
struct DeflatedTempFile::Block {
  std::string Data;         // the window (the end of the text before the block), then the block
  std::size_t Window = 0;   // bytes of Data that are the window
  bool Last = false;        // ends the deflate stream
  bool Done = false;        // compressed (or dropped after a failure)
  std::vector<unsigned char> Out;
  std::size_t OutSize = 0;
  std::uint32_t Crc = 0;    // of the block's own text

  Block() { Data.reserve(kWindow + kBlockSize); }
  std::size_t Size() const { return Data.size() - Window; }
};

struct DeflatedTempFile::Stream {
  z_stream Z{};
  bool Open = false;

  explicit Stream(int level) {
    // Raw deflate (negative window bits): the archive adds its own headers.
    Open = deflateInit2(&Z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!Open) throw ZipWriteError("deflate could not be started", 0);
  }
  ~Stream() {
    if (Open) deflateEnd(&Z);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
};

DeflatedTempFile::DeflatedTempFile(int level) : FLevel(std::clamp(level, 1, 9)) {
  FFd = OpenAnonymousTemporaryFile();
  if (FFd < 0) {
    const int err = errno;
    throw ZipWriteError(TemporaryFileError(err), err);
  }
  try {
    FStreams.push_back(std::make_unique<Stream>(FLevel));
    FCurrent = std::make_unique<Block>();
  } catch (...) {
    close(FFd);
    throw;
  }
  FCrc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
}

DeflatedTempFile::~DeflatedTempFile() {
  {
    std::lock_guard lock(FMutex);
    FClosing = true;
    FWaiting.clear();  // an unfinished part is dropped, not compressed to its end
  }
  FChanged.notify_all();
  for (auto& thread : FCompressors) thread.join();
  if (FFd >= 0) close(FFd);
}

void DeflatedTempFile::ThrowIfFailed() {
  // Called with FMutex held.
  if (!FError.empty()) throw ZipWriteError(FError, FErrno);
}

void DeflatedTempFile::SetError(const std::exception& e) {
  // Called with FMutex held.
  if (!FError.empty()) return;
  const auto* zipError = dynamic_cast<const ZipWriteError*>(&e);
  FError = e.what();
  FErrno = zipError ? zipError->SystemError() : 0;
}

void DeflatedTempFile::Append(std::string& piece) {
  if (FFinished) throw std::logic_error("a finished part cannot grow");
  Add(piece.data(), piece.size());
  piece.clear();
}

void DeflatedTempFile::Append(std::string_view text) {
  if (FFinished) throw std::logic_error("a finished part cannot grow");
  Add(text.data(), text.size());
}

void DeflatedTempFile::Add(const char* data, std::size_t size) {
  while (size > 0) {
    Block& block = *FCurrent;
    const std::size_t n = std::min(size, block.Window + kBlockSize - block.Data.size());
    block.Data.append(data, n);
    data += n;
    size -= n;
    FSize += n;
    if (block.Size() == kBlockSize) Submit(false);
  }
}

void DeflatedTempFile::Submit(bool last) {
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [this] { return FInFlight.size() < kMaxInFlight || !FError.empty(); });
  ThrowIfFailed();
  std::unique_ptr<Block> next;
  if (!last && !FSpare.empty()) {
    next = std::move(FSpare.back());
    FSpare.pop_back();
  }
  lock.unlock();

  if (!last) {
    // The next block starts with the window: the end of the text so far.
    if (!next) next = std::make_unique<Block>();
    const std::string& data = FCurrent->Data;
    next->Window = std::min(kWindow, data.size());
    next->Data.assign(data, data.size() - next->Window, next->Window);
    next->Last = false;
    next->Done = false;
  }
  FCurrent->Last = last;
  if (FCompressors.empty()) StartCompressors();

  lock.lock();
  FWaiting.push_back(FCurrent.get());
  FInFlight.push_back(std::move(FCurrent));
  FCurrent = std::move(next);
  lock.unlock();
  FChanged.notify_all();
}

void DeflatedTempFile::StartCompressors() {
  while (FStreams.size() < kCompressors) FStreams.push_back(std::make_unique<Stream>(FLevel));
  for (auto& stream : FStreams) {
    Stream* s = stream.get();
    FCompressors.emplace_back([this, s] { RunCompressor(*s); });
  }
}

void DeflatedTempFile::Finish() {
  if (FFinished) return;
  FFinished = true;
  if (FCompressors.empty()) {
    // Less than a block: no thread is needed.
    FCurrent->Last = true;
    Compress(*FStreams.front(), *FCurrent);
    WriteBlock(*FCurrent);
    FCurrent.reset();
    return;
  }
  Submit(true);
  {
    std::lock_guard lock(FMutex);
    FClosing = true;
  }
  FChanged.notify_all();
  for (auto& thread : FCompressors) thread.join();
  FCompressors.clear();
  std::lock_guard lock(FMutex);
  ThrowIfFailed();
}

void DeflatedTempFile::RunCompressor(Stream& stream) {
  std::unique_lock lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [this] { return !FWaiting.empty() || FClosing; });
    if (FWaiting.empty()) return;  // closing, and every block is taken
    Block* block = FWaiting.front();
    FWaiting.pop_front();
    if (FError.empty()) {
      // After a failure blocks are only passed on, to be dropped in order.
      lock.unlock();
      try {
        Compress(stream, *block);
        lock.lock();
      } catch (const std::exception& e) {
        lock.lock();
        SetError(e);
      }
    }
    block->Done = true;
    WriteReady(lock);
  }
}

void DeflatedTempFile::Compress(Stream& stream, Block& block) const {
  z_stream& z = stream.Z;
  if (deflateReset(&z) != Z_OK) throw ZipWriteError("deflate failed", 0);
  auto* data = reinterpret_cast<unsigned char*>(block.Data.data());
  if (block.Window > 0 && deflateSetDictionary(&z, data, static_cast<uInt>(block.Window)) != Z_OK)
    throw ZipWriteError("deflate failed", 0);
  const auto size = static_cast<uInt>(block.Size());
  block.Crc = libdeflate_crc32(0, data + block.Window, size);
  z.next_in = data + block.Window;
  z.avail_in = size;
  // Enough for the block in one go; a sync flush adds a few bytes to what deflateBound allows.
  block.Out.resize(std::max<std::size_t>(block.Out.size(), deflateBound(&z, size) + 64));
  block.OutSize = 0;
  const int flush = block.Last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    z.next_out = block.Out.data() + block.OutSize;
    z.avail_out = static_cast<uInt>(block.Out.size() - block.OutSize);
    const int rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) throw ZipWriteError("deflate failed", 0);
    block.OutSize = block.Out.size() - z.avail_out;
    // A flush is complete when deflate leaves output space unused.
    if (block.Last ? rc == Z_STREAM_END : z.avail_out > 0) break;
    block.Out.resize(block.Out.size() * 2);
  }
}

void DeflatedTempFile::WriteReady(std::unique_lock<std::mutex>& lock) {
  // Called with FMutex held. One thread at a time writes; it also writes what others finish
  // meanwhile, so the blocks reach the file in their order.
  if (FWriting) return;
  FWriting = true;
  while (!FInFlight.empty() && FInFlight.front()->Done) {
    std::unique_ptr<Block> block = std::move(FInFlight.front());
    FInFlight.pop_front();
    const bool failed = !FError.empty();
    lock.unlock();
    FChanged.notify_all();  // room for the caller's next block
    if (!failed) {
      try {
        WriteBlock(*block);
      } catch (const std::exception& e) {
        lock.lock();
        SetError(e);
        lock.unlock();
      }
    }
    lock.lock();
    if (FSpare.size() < kMaxInFlight) FSpare.push_back(std::move(block));
  }
  FWriting = false;
}

void DeflatedTempFile::WriteBlock(const Block& block) {
  WriteOut(block.Out.data(), block.OutSize);
  FCrc = static_cast<std::uint32_t>(crc32_combine(FCrc, block.Crc, static_cast<z_off_t>(block.Size())));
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
