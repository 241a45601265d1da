#include "columns/Checksums.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>

#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "columns/ColumnText.h"
#include "platform/Crypto.h"
#include "platform/ReadOnlyFile.h"

namespace lw {
namespace {

// Files below this size are digested on the calling thread alone: handing chunks to the
// helper costs more than it saves.
constexpr std::uint64_t kSharedWorkMinSize = 512 * 1024;

}  // namespace

struct DigestSet::Impl {
  // MD5 and SHA-1 come from the crypto module, loaded on the first Begin that asks for one.
  bool Loaded = false;
  std::unique_ptr<ICrypto> Crypto;
  std::unique_ptr<IDigest> Md5;
  std::unique_ptr<IDigest> Sha1;
  std::uint32_t Crc = 0;

  /// The digest `name` in `slot`, made on first use; null when the library cannot give it.
  IDigest* Get(std::unique_ptr<IDigest>& slot, const char* name) {
    if (!slot) {
      if (!Loaded) {
        Loaded = true;
        std::string error;
        Crypto = LoadCrypto(&error);
        // Every digest set (one per checksum worker) finds the module missing: one warning.
        static std::once_flag warned;
        if (!Crypto)
          std::call_once(warned, [&error] {
            std::fprintf(stderr, "Warnung: %s Die Spalten der Prüfsummen bleiben leer.\n", error.c_str());
          });
      }
      if (Crypto) slot = Crypto->NewDigest(name);
    }
    return slot.get();
  }
};

DigestSet::DigestSet() : FImpl(std::make_unique<Impl>()) {}
DigestSet::~DigestSet() = default;

bool DigestSet::Begin(unsigned kinds) {
  if (kinds & ckMD5) {
    IDigest* md5 = FImpl->Get(FImpl->Md5, "MD5");
    if (!md5 || !md5->Begin()) return false;
  }
  if (kinds & ckSHA1) {
    IDigest* sha1 = FImpl->Get(FImpl->Sha1, "SHA1");
    if (!sha1 || !sha1->Begin()) return false;
  }
  FImpl->Crc = 0;
  return true;
}

void DigestSet::Feed(unsigned kinds, const unsigned char* data, std::size_t len) {
  if (kinds & ckMD5) FImpl->Md5->Update(data, len);
  if (kinds & ckSHA1) FImpl->Sha1->Update(data, len);
  // libdeflate's CRC-32 (folding with carry-less multiplication where the processor has it)
  // is the zlib CRC-32, two to three times as fast.
  if ((kinds & ckCRC32) && len) FImpl->Crc = libdeflate_crc32(FImpl->Crc, data, len);
}

void DigestSet::Finish(unsigned kinds, ChecksumResult& out) {
  if (kinds & ckMD5) out.MD5 = FImpl->Md5->Finish();
  if (kinds & ckSHA1) out.SHA1 = FImpl->Sha1->Finish();
  if (kinds & ckCRC32) out.CRC32 = Crc32Text(FImpl->Crc);
}

unsigned DigestSet::Slowest(unsigned kinds) {
  if (kinds & ckMD5) return ckMD5;
  if (kinds & ckSHA1) return ckSHA1;
  return kinds & ckCRC32;
}

struct FileChecksummer::Impl {
  DigestSet Digests;

  // Chunks of the file go round a ring of buffers. The calling thread reads a chunk, hands it
  // to the helper thread and digests it with its own algorithm; the helper digests the same
  // chunk with the others. The caller only waits when the helper is a whole ring behind, so
  // neither thread waits for the other at every chunk.
  static constexpr std::size_t kRing = 4;
  std::vector<std::vector<unsigned char>> Ring =
      std::vector<std::vector<unsigned char>>(kRing, std::vector<unsigned char>(kBufferSize));
  std::size_t Lengths[kRing] = {};

  std::thread Helper;
  std::mutex Mutex;
  std::condition_variable WorkCv;  // the helper waits here for chunks
  std::condition_variable FreeCv;  // the caller waits here for free buffers
  std::uint64_t Produced = 0;      // chunks handed to the helper (this file)
  std::uint64_t Consumed = 0;      // chunks the helper is done with (this file)
  bool HelperWaiting = false;
  bool CallerWaiting = false;
  bool Quit = false;
  unsigned HelperKinds = 0;

  ~Impl() {
    if (Helper.joinable()) {
      {
        std::lock_guard lock(Mutex);
        Quit = true;
      }
      WorkCv.notify_all();
      Helper.join();
    }
  }

  void Feed(unsigned kinds, const unsigned char* data, std::size_t len) { Digests.Feed(kinds, data, len); }

  void HelperLoop() {
    std::unique_lock lock(Mutex);
    for (;;) {
      HelperWaiting = true;
      WorkCv.wait(lock, [&] { return Quit || Consumed != Produced; });
      HelperWaiting = false;
      if (Quit) return;
      const std::size_t slot = Consumed % kRing;
      const unsigned kinds = HelperKinds;
      lock.unlock();
      Feed(kinds, Ring[slot].data(), Lengths[slot]);
      lock.lock();
      ++Consumed;
      if (CallerWaiting) FreeCv.notify_one();
    }
  }

  // Starts a file whose helper part is `kinds`; the helper is idle between files.
  void BeginShared(unsigned kinds) {
    if (!Helper.joinable()) Helper = std::thread([this] { HelperLoop(); });
    std::lock_guard lock(Mutex);
    Produced = Consumed = 0;
    HelperKinds = kinds;
  }

  // The buffer for the next chunk, once the helper has finished with it.
  unsigned char* NextBuffer() {
    std::unique_lock lock(Mutex);
    CallerWaiting = true;
    FreeCv.wait(lock, [&] { return Produced - Consumed < kRing; });
    CallerWaiting = false;
    return Ring[Produced % kRing].data();
  }

  void Publish(std::size_t len) {
    std::lock_guard lock(Mutex);
    Lengths[Produced % kRing] = len;
    ++Produced;
    if (HelperWaiting) WorkCv.notify_one();
  }

  void WaitHelper() {
    std::unique_lock lock(Mutex);
    CallerWaiting = true;
    FreeCv.wait(lock, [&] { return Consumed == Produced; });
    CallerWaiting = false;
  }
};

// The buffers and the digests' contexts are made for the first file that asks for a
// checksum: every listing has a checksummer, few listings have a checksum column.
FileChecksummer::FileChecksummer() = default;
FileChecksummer::~FileChecksummer() = default;

bool FileChecksummer::Compute(int dirFd, const char* name, unsigned kinds, ChecksumResult& out) {
  out.Clear();
  kinds &= ckMD5 | ckSHA1 | ckCRC32;
  if (kinds == ckNone) return true;

  const int fd = OpenRegularFileForReading(dirFd, name);
  if (fd < 0) return false;
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  return ComputeOpen(fd, kinds, out);
}

bool FileChecksummer::ComputeOpen(int fd, unsigned kinds, ChecksumResult& out) {
  out.Clear();
  kinds &= ckMD5 | ckSHA1 | ckCRC32;
  if (kinds == ckNone) return true;
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  if (!FImpl) FImpl = std::make_unique<Impl>();
  Impl& d = *FImpl;
  if (!d.Digests.Begin(kinds)) return false;

  // Split the work: the calling thread takes the slowest digest, the helper the rest.
  unsigned own = kinds, helper = ckNone;
  const bool share = ShareWork && (kinds & (kinds - 1)) != 0 &&
                     static_cast<std::uint64_t>(st.st_size) >= kSharedWorkMinSize;
  if (share) {
    own = DigestSet::Slowest(kinds);
    helper = kinds & ~own;
  }

  if (share) d.BeginShared(helper);
  for (;;) {
    unsigned char* buffer = share ? d.NextBuffer() : d.Ring[0].data();
    const ssize_t n = read(fd, buffer, kBufferSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (share) d.WaitHelper();
      return false;
    }
    if (n == 0) break;
    if (Cancel && Cancel->load(std::memory_order_relaxed)) {
      if (share) d.WaitHelper();
      return false;
    }
    const auto len = static_cast<std::size_t>(n);
    if (share) d.Publish(len);
    d.Feed(own, buffer, len);
  }
  if (share) d.WaitHelper();

  d.Digests.Finish(kinds, out);
  return true;
}

}  // namespace lw
