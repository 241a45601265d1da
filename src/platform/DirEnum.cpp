/*
 * Enumerates Linux folders and describes their entries. OpenDirPath and OpenDirAt return owned
 * descriptors, DirReader walks raw getdents64 records in a caller's buffer, and StatEntry fills a
 * reused FileEntry from statx relative to the folder descriptor. LoadDosAttributes then adds DOS
 * bits read through /proc/self/fd. StatEntry clears DosAttrLoaded, so LoadDosAttributes must
 * follow it for each entry.
 */
#include "platform/DirEnum.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lw {

namespace {

FileTime ToFileTime(const struct statx_timestamp& ts) {
  return FileTime{ts.tv_sec, static_cast<std::int32_t>(ts.tv_nsec)};
}

constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

bool FillFromStatx(const struct statx& sx, FileEntry& entry) {
  entry.Mode = sx.stx_mode;
  entry.Size = static_cast<std::int64_t>(sx.stx_size);
  entry.Inode = sx.stx_ino;
  entry.Blocks = sx.stx_blocks;
  entry.Links = sx.stx_nlink;
  entry.Uid = sx.stx_uid;
  entry.Gid = sx.stx_gid;
  entry.Modified = ToFileTime(sx.stx_mtime);
  entry.Accessed = ToFileTime(sx.stx_atime);
  entry.Changed = ToFileTime(sx.stx_ctime);
  entry.HasCreated = (sx.stx_mask & STATX_BTIME) != 0;
  entry.Created = entry.HasCreated ? ToFileTime(sx.stx_btime) : FileTime{};
  entry.Attr = AttributesFromStat(entry.Name, sx.stx_mode, sx.stx_size, sx.stx_blocks,
                                  sx.stx_attributes);
  // Reset because the object is reused per folder; LoadDosAttributes then reads the new entry's
  // extended attributes instead of returning at once.
  entry.DosAttrLoaded = false;
  entry.StatOk = true;
  return true;
}

void ClearStatus(FileEntry& entry) {
  // Name and DirFd are saved so that assigning a default object clears every other field, StatOk
  // included.
  const std::string name = std::move(entry.Name);
  const int dirFd = entry.DirFd;
  entry = FileEntry{};
  entry.Name = name;
  entry.DirFd = dirFd;
}

// Samba's text is tried first; a missing, unparsable or zero value falls through to ntfs-3g's
// four-byte number, else 0.
std::uint32_t ReadXattrBits(const char* path) {
  char value[256];
  ssize_t n = lgetxattr(path, "user.DOSATTRIB", value, sizeof value);
  if (n > 0) {
    const std::uint32_t bits = ParseDosAttribValue(std::string_view(value, static_cast<std::size_t>(n)));
    if (bits != 0) return bits;
  }
  std::uint32_t ntfs = 0;
  n = lgetxattr(path, "system.ntfs_attrib", &ntfs, sizeof ntfs);
  if (n == static_cast<ssize_t>(sizeof ntfs)) return ntfs;
  return 0;
}

}  // namespace

bool FileEntry::IsRegular() const { return StatOk && S_ISREG(Mode); }

std::uint32_t AttributesFromStat(std::string_view name, std::uint32_t mode, std::uint64_t size,
                                 std::uint64_t blocks, std::uint64_t statxAttributes) {
  std::uint32_t attr = 0;
  if (S_ISDIR(mode)) attr |= faDirectory;
  if (S_ISLNK(mode)) attr |= faReparsePoint;
  if (!name.empty() && name.front() == '.' && name != "." && name != "..") attr |= faHidden;
  if (!S_ISLNK(mode) && (mode & S_IWUSR) == 0) attr |= faReadOnly;
  // Example: size 10000 with 8 blocks gives 4096 < 10000, so the file is marked sparse.
  if (S_ISREG(mode) && blocks * 512 < size) attr |= faSparseFile;
  if (statxAttributes & STATX_ATTR_COMPRESSED) attr |= faCompressed;
  if (statxAttributes & STATX_ATTR_ENCRYPTED) attr |= faEncrypted;
  return attr;
}

bool StatEntry(int dirFd, FileEntry& entry) {
  struct statx sx;
  if (statx(dirFd, entry.Name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatxMask, &sx) != 0) {
    ClearStatus(entry);
    return false;
  }
  return FillFromStatx(sx, entry);
}

std::uint32_t ParseDosAttribValue(std::string_view value) {
  // Samba stores the number as text ("0x20") in front of its binary record.
  if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
  std::uint32_t bits = 0;
  // At most eight hex digits (indices 2 to 9) fill 32 bits; the first other character stops it, so
  // "0x20" plus binary data gives 0x20.
  for (std::size_t i = 2; i < value.size() && i < 10; ++i) {
    const char c = value[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else break;
    bits = (bits << 4) | digit;
  }
  return bits;
}

void LoadDosAttributes(FileEntry& entry) {
  // Marked before the checks below, so an entry without a descriptor or name is not tried again
  // either.
  if (entry.DosAttrLoaded) return;
  entry.DosAttrLoaded = true;
  if (entry.DirFd < 0 || entry.Name.empty()) return;
  // The descriptor's entry in /proc names the folder whatever its path length.
  const std::string path = "/proc/self/fd/" + std::to_string(entry.DirFd) + "/" + entry.Name;
  // The mask lets only archive, system, temporary and offline through, so a stored value cannot
  // set bits such as directory or read-only.
  entry.Attr |= ReadXattrBits(path.c_str()) & kDosXattrAttributes;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

void UniqueFd::Reset(int fd) {
  if (FFd >= 0) ::close(FFd);
  FFd = fd;
}

UniqueFd OpenDirAt(int parentFd, const char* name) {
  return UniqueFd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

UniqueFd OpenDirPath(const std::string& path) {
  const char* p = path.empty() ? "." : path.c_str();
  UniqueFd fd(::open(p, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Only ENAMETOOLONG leads to the walk below; any other failure returns the invalid descriptor
  // with errno untouched.
  if (fd.Valid() || errno != ENAMETOOLONG) return fd;
  // Too long for one call: descend one component at a time.
  UniqueFd cur(::open(path.front() == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::size_t pos = 0;
  while (cur.Valid() && pos < path.size()) {
    const std::size_t next = path.find('/', pos);
    const std::string part = path.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    pos = next == std::string::npos ? path.size() : next + 1;
    // Empty parts from repeated or trailing slashes and "." are skipped; ".." is opened like any
    // name.
    if (part.empty() || part == ".") continue;
    // The move assignment closes the previous folder; a failed openat leaves cur invalid, ending
    // the loop with openat's errno.
    cur = UniqueFd(::openat(cur.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  return cur;
}

// The reader owns neither descriptor nor buffer, so both must outlive it; Data() allocates the
// buffer on first use.
DirReader::DirReader(int fd, DirBuffer& buffer) : FFd(fd), FBuffer(buffer.Data()) {}

bool DirReader::Next(std::string_view& name, DirEntryType& type) {
  for (;;) {
    if (FPos >= FEnd) {
      if (FEof || FFd < 0) return false;
      const long n = ::syscall(SYS_getdents64, FFd, FBuffer, DirBuffer::kSize);
      if (n <= 0) {
        if (n < 0) FError = errno;
        FEof = true;
        return false;
      }
      FPos = 0;
      FEnd = static_cast<std::size_t>(n);
    }
    // struct linux_dirent64: u64 ino, s64 off, u16 reclen, u8 type, char name[]
    const char* rec = FBuffer + FPos;
    std::uint16_t reclen;
    // memcpy reads the length field at byte 16 without assuming the record is aligned.
    std::memcpy(&reclen, rec + 16, sizeof reclen);
    if (reclen == 0) {  // never from a sane kernel; do not loop forever
      FEof = true;
      FError = EIO;
      return false;
    }
    FPos += reclen;
    const unsigned char dtype = static_cast<unsigned char>(rec[18]);
    const char* nm = rec + 19;
    // The name is NUL-terminated inside the record; strnlen bounds the search to the record's
    // remaining reclen - 19 bytes.
    const std::size_t len = ::strnlen(nm, reclen - 19u);
    if (nm[0] == '.' && (len == 1 || (len == 2 && nm[1] == '.'))) continue;
    name = std::string_view(nm, len);
    switch (dtype) {
      case DT_DIR: type = DirEntryType::Directory; break;
      case DT_REG: type = DirEntryType::Regular; break;
      case DT_LNK: type = DirEntryType::Symlink; break;
      case DT_UNKNOWN: type = DirEntryType::Unknown; break;
      default: type = DirEntryType::Other; break;
    }
    return true;
  }
}

void DirReader::Rewind() {
  // Seeking to 0 restarts the kernel's position, and dropping the buffered records keeps stale
  // entries from being returned.
  if (FFd >= 0) ::lseek(FFd, 0, SEEK_SET);
  FPos = FEnd = 0;
  FEof = false;
  FError = 0;
}

}  // namespace lw
