#include "columns/Checksums.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "columns/ColumnText.h"

namespace lw {
namespace {

// Files below this size are digested on the calling thread alone: handing chunks to the
// helper costs more than it saves.
constexpr std::uint64_t kSharedWorkMinSize = 512 * 1024;

std::string Hex(const unsigned char* data, unsigned len) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(len * 2, '0');
  for (unsigned i = 0; i < len; ++i) {
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 15];
  }
  return out;
}

// One running digest (MD5 or SHA-1) on a reusable context.
class Digest {
 public:
  explicit Digest(const char* name)
      : FMd(EVP_MD_fetch(nullptr, name, nullptr)), FCtx(EVP_MD_CTX_new()) {}
  ~Digest() {
    EVP_MD_CTX_free(FCtx);
    EVP_MD_free(FMd);
  }
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  bool Begin() { return FMd && FCtx && EVP_DigestInit_ex2(FCtx, FMd, nullptr) == 1; }
  void Update(const unsigned char* data, std::size_t len) {
    if (len) EVP_DigestUpdate(FCtx, data, len);
  }
  std::string Finish() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_DigestFinal_ex(FCtx, md, &len) != 1) return {};
    return Hex(md, len);
  }

 private:
  EVP_MD* FMd;
  EVP_MD_CTX* FCtx;
};

}  // namespace

struct FileChecksummer::Impl {
  Digest Md5{"MD5"};
  Digest Sha1{"SHA1"};
  uLong Crc = 0;
  std::vector<unsigned char> Buffer = std::vector<unsigned char>(kBufferSize);

  // The helper thread digests the chunk the caller has just read while the caller digests
  // the same chunk with the other algorithms; both finish before the next read.
  std::thread Helper;
  std::mutex Mutex;
  std::condition_variable Cv;
  std::uint64_t Posted = 0;     // chunks handed to the helper
  std::uint64_t Finished = 0;   // chunks the helper is done with
  bool Quit = false;
  const unsigned char* ChunkData = nullptr;
  std::size_t ChunkLen = 0;
  unsigned HelperKinds = 0;

  ~Impl() {
    if (Helper.joinable()) {
      {
        std::lock_guard lock(Mutex);
        Quit = true;
      }
      Cv.notify_all();
      Helper.join();
    }
  }

  void Feed(unsigned kinds, const unsigned char* data, std::size_t len) {
    if (kinds & ckMD5) Md5.Update(data, len);
    if (kinds & ckSHA1) Sha1.Update(data, len);
    if (kinds & ckCRC32) {
      Crc = crc32_z(Crc, data, len);
    }
  }

  void HelperLoop() {
    std::uint64_t seen = 0;
    for (;;) {
      std::unique_lock lock(Mutex);
      Cv.wait(lock, [&] { return Quit || Posted != seen; });
      if (Quit) return;
      seen = Posted;
      const unsigned char* data = ChunkData;
      const std::size_t len = ChunkLen;
      const unsigned kinds = HelperKinds;
      lock.unlock();
      Feed(kinds, data, len);
      lock.lock();
      Finished = seen;
      lock.unlock();
      Cv.notify_all();
    }
  }

  void Post(const unsigned char* data, std::size_t len, unsigned kinds) {
    if (!Helper.joinable()) Helper = std::thread([this] { HelperLoop(); });
    {
      std::lock_guard lock(Mutex);
      ChunkData = data;
      ChunkLen = len;
      HelperKinds = kinds;
      ++Posted;
    }
    Cv.notify_all();
  }

  void WaitHelper() {
    std::unique_lock lock(Mutex);
    Cv.wait(lock, [&] { return Finished == Posted; });
  }
};

FileChecksummer::FileChecksummer() : FImpl(std::make_unique<Impl>()) {}
FileChecksummer::~FileChecksummer() = default;

bool FileChecksummer::Compute(int dirFd, const char* name, unsigned kinds, ChecksumResult& out) {
  out.Clear();
  kinds &= ckMD5 | ckSHA1 | ckCRC32;
  if (kinds == ckNone) return true;

  // Look before opening: opening a FIFO or a device can block or have side effects.
  struct stat st {};
  if (fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;  // swapped meanwhile
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  Impl& d = *FImpl;
  if ((kinds & ckMD5) && !d.Md5.Begin()) return false;
  if ((kinds & ckSHA1) && !d.Sha1.Begin()) return false;
  d.Crc = crc32_z(0, nullptr, 0);

  // Split the work: the calling thread takes the slowest digest, the helper the rest.
  unsigned own = kinds, helper = ckNone;
  const bool share = (kinds & (kinds - 1)) != 0 &&
                     static_cast<std::uint64_t>(st.st_size) >= kSharedWorkMinSize;
  if (share) {
    own = (kinds & ckMD5) ? ckMD5 : ckSHA1;
    helper = kinds & ~own;
  }

  for (;;) {
    const ssize_t n = read(fd, d.Buffer.data(), d.Buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (share) d.WaitHelper();
      return false;
    }
    if (n == 0) break;
    const auto len = static_cast<std::size_t>(n);
    if (share) {
      d.Post(d.Buffer.data(), len, helper);
      d.Feed(own, d.Buffer.data(), len);
      d.WaitHelper();
    } else {
      d.Feed(own, d.Buffer.data(), len);
    }
  }

  if (kinds & ckMD5) out.MD5 = d.Md5.Finish();
  if (kinds & ckSHA1) out.SHA1 = d.Sha1.Finish();
  if (kinds & ckCRC32) out.CRC32 = Crc32Text(static_cast<std::uint32_t>(d.Crc));
  return true;
}

}  // namespace lw
