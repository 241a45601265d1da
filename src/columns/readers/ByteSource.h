#pragma once
// Bounded reading of untrusted files. Every reader of file contents in this folder reads through
// a ByteSource: it knows its size, clamps every read to the bytes that exist and refuses seeks
// outside the data. Values read from a file become offsets, lengths and counts only through the
// checked conversions below, which throw ReadError instead of wrapping. ReadError never leaves
// a reader's public function: each one catches at its boundary and returns empty values.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lw::readers {

/// What went wrong while reading a file, for logs and tests. Empty code = no problem.
struct ReadDiagnostic {
  std::string code;         ///< short stable identifier, e.g. "cfb.chain-cycle"
  std::string file;         ///< the file that was read
  std::uint64_t offset = 0; ///< file (or stream) offset the problem was found at
  std::string message;      ///< English detail text

  bool ok() const { return code.empty(); }
};

/// The one exception of the readers. Thrown on damaged data, caught at each public function.
class ReadError : public std::runtime_error {
 public:
  ReadError(std::string code, std::uint64_t offset, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)), offset_(offset) {}
  const std::string& code() const { return code_; }
  std::uint64_t offset() const { return offset_; }

 private:
  std::string code_;
  std::uint64_t offset_;
};

/// Fills a diagnostic (when one is wanted) from the exception that ended a read.
void SetDiagnostic(ReadDiagnostic* diagnostic, const std::string& file, const ReadError& error);
void SetDiagnostic(ReadDiagnostic* diagnostic, const std::string& file, const std::string& code,
                   const std::string& message, std::uint64_t offset = 0);

// ---- checked integer arithmetic ----------------------------------------------------------

/// a + b, or ReadError when the sum does not fit.
std::uint64_t CheckedAdd(std::uint64_t a, std::uint64_t b);
/// a * b, or ReadError when the product does not fit.
std::uint64_t CheckedMul(std::uint64_t a, std::uint64_t b);
/// value as size_t, or ReadError when it exceeds limit (the cap for counts and allocations).
std::size_t CheckedSize(std::uint64_t value, std::uint64_t limit);
/// value as int32, clamped into the int32 range (for counts shown to the user).
std::int32_t ClampToInt32(std::int64_t value);

// ---- sources ------------------------------------------------------------------------------

/// Random-access bytes of a known size. Implementations never read past size().
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Number of bytes the source holds.
  virtual std::uint64_t size() const = 0;
  /// Copies up to count bytes from offset into buffer; returns how many were copied (0 at or
  /// beyond the end). Throws ReadError only on an I/O failure of the medium.
  virtual std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const = 0;
  /// Name for diagnostics (the file name, or "memory").
  virtual const std::string& name() const = 0;

  /// Exactly count bytes from offset, or ReadError when the data ends before.
  void readExact(std::uint64_t offset, void* buffer, std::size_t count) const;
  /// count bytes from offset as a vector; ReadError when they are not all there or when count
  /// exceeds limit.
  std::vector<std::uint8_t> readBytes(std::uint64_t offset, std::uint64_t count,
                                      std::uint64_t limit) const;
  std::uint8_t u8(std::uint64_t offset) const;
  std::uint16_t u16le(std::uint64_t offset) const;
  std::uint32_t u32le(std::uint64_t offset) const;
  std::uint64_t u64le(std::uint64_t offset) const;
};

/// A file opened read-only once; reads use pread, so nothing is read that is not asked for.
class FileByteSource final : public ByteSource {
 public:
  /// Opens the file; ReadError ("io.open") when it cannot be opened or is not a regular file.
  explicit FileByteSource(const std::string& fileName);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;
  const std::string& name() const override { return name_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string name_;
};

/// Bytes held in memory (a stream taken out of a container, or test and fuzz input).
class MemoryByteSource final : public ByteSource {
 public:
  /// Views data without copying; the data must outlive the source.
  MemoryByteSource(const std::uint8_t* data, std::size_t size, std::string name = "memory");
  /// Owns a copy of the bytes.
  explicit MemoryByteSource(std::vector<std::uint8_t> data, std::string name = "memory");

  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;
  const std::string& name() const override { return name_; }

 private:
  std::vector<std::uint8_t> owned_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::string name_;
};

/// A window [start, start + length) of another source, clamped to what that source holds.
class SubByteSource final : public ByteSource {
 public:
  SubByteSource(const ByteSource& base, std::uint64_t start, std::uint64_t length);
  std::uint64_t size() const override { return length_; }
  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;
  const std::string& name() const override { return base_.name(); }

 private:
  const ByteSource& base_;
  std::uint64_t start_;
  std::uint64_t length_;
};

/// A sequential cursor over a source: position plus checked seeks and little-endian reads.
class ByteCursor {
 public:
  explicit ByteCursor(const ByteSource& source, std::uint64_t position = 0)
      : source_(source) { seek(position); }

  std::uint64_t tell() const { return pos_; }
  std::uint64_t remaining() const { return source_.size() - pos_; }
  /// Moves to an absolute offset; ReadError when it lies beyond the end.
  void seek(std::uint64_t position);
  /// Moves forward; ReadError when that passes the end.
  void skip(std::uint64_t count);
  std::uint8_t u8();
  std::uint16_t u16le();
  std::uint32_t u32le();
  std::uint64_t u64le();
  /// count bytes (at most limit), ReadError when they are not there.
  std::vector<std::uint8_t> bytes(std::uint64_t count, std::uint64_t limit);

 private:
  const ByteSource& source_;
  std::uint64_t pos_ = 0;
};

}  // namespace lw::readers
