#pragma once
// MD5, SHA-1 and CRC-32 of whole files. One read of the file feeds every requested digest;
// with more than one digest a second thread shares the work, so three digests cost about as
// much as the slowest alone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "columns/FileSelType.h"

namespace lw {

/// Which digests to compute; combine with |.
enum ChecksumKind : unsigned {
  ckNone = 0,
  ckMD5 = 1u << 0,
  ckSHA1 = 1u << 1,
  ckCRC32 = 1u << 2,
};

/// The digest a checksum column shows; ckNone for every other column.
inline unsigned ChecksumKindOf(TFileSelType column) {
  switch (column) {
    case fstChecksumMD5: return ckMD5;
    case fstChecksumSHA1: return ckSHA1;
    case fstChecksumCRC32: return ckCRC32;
    default: return ckNone;
  }
}

/// The digests of one file as the columns show them: MD5 and SHA-1 in lower-case hexadecimal,
/// CRC-32 in upper case with at least four digits (see Crc32Text). Digests not requested stay
/// empty.
struct ChecksumResult {
  std::string MD5;
  std::string SHA1;
  std::string CRC32;
  void Clear() {
    MD5.clear();
    SHA1.clear();
    CRC32.clear();
  }
};

/// Running MD5, SHA-1 and CRC-32 of one stream of bytes, on contexts kept from file to file.
/// Different digests of one set may be fed by different threads at the same time; each
/// digest by one thread at a time.
class DigestSet {
 public:
  DigestSet();
  ~DigestSet();
  DigestSet(const DigestSet&) = delete;
  DigestSet& operator=(const DigestSet&) = delete;

  /// Starts the digests `kinds` afresh; false when the crypto library cannot give one.
  bool Begin(unsigned kinds);
  /// Adds bytes to the digests `kinds`.
  void Feed(unsigned kinds, const unsigned char* data, std::size_t len);
  /// Writes the digests `kinds` of everything fed since Begin to `out` (other fields stay).
  void Finish(unsigned kinds, ChecksumResult& out);
  /// The digest among `kinds` that costs most per byte: MD5, then SHA-1, then CRC-32.
  static unsigned Slowest(unsigned kinds);

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

/// Computes file digests. One object serves a whole search run (it keeps its buffer, its hash
/// contexts and its helper thread); it is used by one thread at a time.
class FileChecksummer {
 public:
  FileChecksummer();
  ~FileChecksummer();
  FileChecksummer(const FileChecksummer&) = delete;
  FileChecksummer& operator=(const FileChecksummer&) = delete;

  /// Reads the file `name` (relative to the folder descriptor `dirFd`, or a path when dirFd is
  /// AT_FDCWD) once and fills the requested digests. Only regular files are read (a symbolic
  /// link is followed to one); FIFOs, sockets and devices are never opened. Returns false,
  /// with `out` cleared, when the file is not a regular file or cannot be opened or read.
  bool Compute(int dirFd, const char* name, unsigned kinds, ChecksumResult& out);
  /// The same for a file already opened (as OpenRegularFileForReading does it), read from
  /// its current position; the descriptor stays open.
  bool ComputeOpen(int fd, unsigned kinds, ChecksumResult& out);

  /// With more than one digest, a large file's digests are shared with a helper thread. Off
  /// where several checksummers already run side by side.
  bool ShareWork = true;
  /// Polled between chunks: when it becomes true, the file is given up (false returned).
  const std::atomic<bool>* Cancel = nullptr;

  /// Bytes read per system call.
  static constexpr std::size_t kBufferSize = 1u << 20;

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace lw
