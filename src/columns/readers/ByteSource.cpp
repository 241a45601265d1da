/*
 * Gives bounds-checked random access to bytes by absolute offset, over a file, a memory buffer or
 * a window of another source. Each source supplies readAt, which may return fewer bytes than asked
 * for. The shared ByteSource methods build exact reads and little-endian integers on it, and throw
 * ReadError with a code and offset when the data runs out or the arithmetic overflows. ByteCursor
 * adds a moving position on top of a source, and SetDiagnostic copies an error into a caller's
 * diagnostic record.
 */
#include "columns/readers/ByteSource.h"
#include "platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lw::readers {

void SetDiagnostic(ReadDiagnostic* diagnostic, const std::string& file, const ReadError& error) {
  SetDiagnostic(diagnostic, file, error.code(), error.what(), error.offset());
}

void SetDiagnostic(ReadDiagnostic* diagnostic, const std::string& file, const std::string& code,
                   const std::string& message, std::uint64_t offset) {
  // A null diagnostic means the caller wants no details, and the call then does nothing.
  if (!diagnostic) return;
  diagnostic->code = code;
  diagnostic->file = file;
  diagnostic->offset = offset;
  diagnostic->message = message;
}

std::uint64_t CheckedAdd(std::uint64_t a, std::uint64_t b) {
  // Comparing against max - b tests the sum without computing it, so nothing wraps around.
  if (a > std::numeric_limits<std::uint64_t>::max() - b)
    throw ReadError("int.overflow", a, "offset arithmetic overflows");
  return a + b;
}

std::uint64_t CheckedMul(std::uint64_t a, std::uint64_t b) {
  // The a != 0 test avoids dividing by zero; a zero factor gives 0.
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
    throw ReadError("int.overflow", a, "size arithmetic overflows");
  return a * b;
}

std::size_t CheckedSize(std::uint64_t value, std::uint64_t limit) {
  if (value > limit || value > std::numeric_limits<std::size_t>::max())
    throw ReadError("limit.size", value, "count or size above the reader's limit");
  return static_cast<std::size_t>(value);
}

std::int32_t ClampToInt32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// ---- ByteSource -----------------------------------------------------------------------------

void ByteSource::readExact(std::uint64_t offset, void* buffer, std::size_t count) const {
  if (count == 0) return;
  // Written as count > size() - offset so that offset + count cannot wrap; offset is checked
  // first, so the subtraction cannot wrap either.
  if (offset > size() || count > size() - offset)
    throw ReadError("data.truncated", offset, "data ends before the expected bytes");
  // readAt may still return fewer bytes, as when a file shrank after it was opened.
  if (readAt(offset, buffer, count) != count)
    throw ReadError("io.short-read", offset, "short read");
}

std::vector<std::uint8_t> ByteSource::readBytes(std::uint64_t offset, std::uint64_t count,
                                                std::uint64_t limit) const {
  const std::size_t n = CheckedSize(count, limit);
  // Checked before the vector is allocated, so a huge count from damaged data fails without
  // allocating.
  if (offset > size() || n > size() - offset)
    throw ReadError("data.truncated", offset, "data ends before the expected bytes");
  std::vector<std::uint8_t> out(n);
  readExact(offset, out.data(), n);
  return out;
}

std::uint8_t ByteSource::u8(std::uint64_t offset) const {
  std::uint8_t b = 0;
  readExact(offset, &b, 1);
  return b;
}

std::uint16_t ByteSource::u16le(std::uint64_t offset) const {
  std::uint8_t b[2];
  readExact(offset, b, 2);
  // The bytes are put together one by one, so the result does not depend on the host's byte order.
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ByteSource::u32le(std::uint64_t offset) const {
  std::uint8_t b[4];
  readExact(offset, b, 4);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint64_t ByteSource::u64le(std::uint64_t offset) const {
  const std::uint64_t lo = u32le(offset);
  // Example: the bytes 01 00 00 00 02 00 00 00 give lo 1 and hi 2, so the value 0x200000001.
  const std::uint64_t hi = u32le(CheckedAdd(offset, 4));
  return lo | (hi << 32);
}

// ---- FileByteSource -------------------------------------------------------------------------

FileByteSource::FileByteSource(const std::string& fileName) : name_(fileName) {
  fd_ = OpenRegularFileForReading(AT_FDCWD, fileName.c_str());
  if (fd_ < 0) throw ReadError("io.open", 0, "cannot open as a regular file");
  struct stat st {};
  // A throwing constructor runs no destructor, so the descriptor is closed here.
  if (::fstat(fd_, &st) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw ReadError("io.open", 0, std::string("cannot read: ") + std::strerror(errno));
  }
  // The size is taken once at open; later growth of the file is not seen, and shrinking shows up
  // as short reads.
  size_ = static_cast<std::uint64_t>(st.st_size);
}

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t FileByteSource::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  if (offset >= size_) return 0;
  if (count > size_ - offset) count = static_cast<std::size_t>(size_ - offset);
  std::size_t done = 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  // pread may return fewer bytes than asked for, so it is repeated until count is reached, with
  // interrupted calls retried; it leaves the descriptor's file position alone.
  while (done < count) {
    const ssize_t got = ::pread(fd_, out + done, count - done,
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw ReadError("io.read", offset + done, std::string("read failed: ") + std::strerror(errno));
    }
    if (got == 0) break;  // the file shrank since it was opened
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// ---- MemoryByteSource -----------------------------------------------------------------------

MemoryByteSource::MemoryByteSource(const std::uint8_t* data, std::size_t size, std::string name)
    : data_(data), size_(data ? size : 0), name_(std::move(name)) {}

// data_ points into the owned vector, so the bytes live as long as this object.
MemoryByteSource::MemoryByteSource(std::vector<std::uint8_t> data, std::string name)
    : owned_(std::move(data)), data_(owned_.data()), size_(owned_.size()),
      name_(std::move(name)) {}

std::size_t MemoryByteSource::readAt(std::uint64_t offset, void* buffer,
                                     std::size_t count) const {
  if (offset >= size_) return 0;
  const std::size_t n = count < size_ - offset ? count : static_cast<std::size_t>(size_ - offset);
  if (n) std::memcpy(buffer, data_ + offset, n);
  return n;
}

// ---- SubByteSource --------------------------------------------------------------------------

SubByteSource::SubByteSource(const ByteSource& base, std::uint64_t start, std::uint64_t length)
    : base_(base), start_(start > base.size() ? base.size() : start), length_(0) {
  // start_ is already clamped to the base size, so avail cannot wrap: base 100, start 90 and
  // length 20 give a 10-byte window, and start 150 gives start 100 and length 0.
  const std::uint64_t avail = base.size() - start_;
  length_ = length < avail ? length : avail;
}

std::size_t SubByteSource::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  if (offset >= length_) return 0;
  if (count > length_ - offset) count = static_cast<std::size_t>(length_ - offset);
  // Offsets are relative to the window, and the count is clipped to the window before the base is
  // asked.
  return base_.readAt(start_ + offset, buffer, count);
}

// ---- ByteCursor -----------------------------------------------------------------------------

void ByteCursor::seek(std::uint64_t position) {
  // Seeking to exactly the end is allowed; any read from there then fails.
  if (position > source_.size())
    throw ReadError("data.seek", position, "seek beyond the end of the data");
  pos_ = position;
}

void ByteCursor::skip(std::uint64_t count) { seek(CheckedAdd(pos_, count)); }

std::uint8_t ByteCursor::u8() {
  // pos_ moves only after the read has succeeded, so a thrown ReadError leaves the cursor where it
  // was.
  const auto v = source_.u8(pos_);
  pos_ += 1;
  return v;
}
std::uint16_t ByteCursor::u16le() {
  const auto v = source_.u16le(pos_);
  pos_ += 2;
  return v;
}
std::uint32_t ByteCursor::u32le() {
  const auto v = source_.u32le(pos_);
  pos_ += 4;
  return v;
}
std::uint64_t ByteCursor::u64le() {
  const auto v = source_.u64le(pos_);
  pos_ += 8;
  return v;
}
std::vector<std::uint8_t> ByteCursor::bytes(std::uint64_t count, std::uint64_t limit) {
  auto v = source_.readBytes(pos_, count, limit);
  // readBytes returns exactly count bytes or throws, so this advances by count.
  pos_ += v.size();
  return v;
}

}  // namespace lw::readers
