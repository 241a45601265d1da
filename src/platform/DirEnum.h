#pragma once
// Directory enumeration on Linux: one getdents64 read per directory on a descriptor opened
// with openat (so paths of any length can be walked), one statx per entry, and the mapping of
// file facts to the program's attribute bits. Names are bytes; nothing here assumes UTF-8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lw {

/// Attribute bits of a directory entry, with the values the program's files and columns use.
enum FileAttr : std::uint32_t {
  faReadOnly = 0x0001,      ///< the owner has no write permission
  faHidden = 0x0002,        ///< the name starts with "."
  faSystem = 0x0004,        ///< DOS attribute kept in an extended attribute
  faDirectory = 0x0010,
  faArchive = 0x0020,       ///< DOS attribute kept in an extended attribute
  faNormal = 0x0080,
  faTemporary = 0x0100,     ///< DOS attribute kept in an extended attribute
  faSparseFile = 0x0200,    ///< allocated blocks x 512 < size
  faReparsePoint = 0x0400,  ///< symbolic link
  faCompressed = 0x0800,    ///< statx attribute
  faOffline = 0x1000,       ///< DOS attribute kept in an extended attribute
  faEncrypted = 0x4000,     ///< statx attribute
};

/// The DOS attribute bits that only extended attributes can tell.
constexpr std::uint32_t kDosXattrAttributes = faArchive | faSystem | faTemporary | faOffline;

/// A time stamp as the file system keeps it: UTC seconds since the Unix epoch.
struct FileTime {
  std::int64_t Seconds = 0;
  std::int32_t Nanoseconds = 0;
};

/// One directory entry with its status. The walk reuses one object per folder, so handlers
/// that keep anything must copy it.
struct FileEntry {
  std::string Name;                ///< the entry's name, raw bytes
  std::uint32_t Attr = 0;          ///< FileAttr bits (DOS bits only after LoadDosAttributes)
  bool DosAttrLoaded = false;      ///< the extended attributes have been read
  bool StatOk = false;             ///< statx succeeded; all fields below are valid
  std::int64_t Size = 0;           ///< bytes (the link's own size for a symbolic link)
  std::uint32_t Mode = 0;          ///< st_mode (type and permission bits)
  std::uint64_t Inode = 0;
  std::uint64_t Blocks = 0;        ///< allocated 512-byte blocks
  std::uint32_t Links = 0;
  std::uint32_t Uid = 0, Gid = 0;
  FileTime Modified, Accessed, Changed;
  FileTime Created;                ///< birth time, only when HasCreated
  bool HasCreated = false;
  /// Descriptor of the folder that holds the entry, valid while the entry is being reported
  /// (-1 otherwise). Readers open the file relative to it, which works at any path depth.
  int DirFd = -1;

  bool IsDirectory() const { return (Attr & faDirectory) != 0; }
  bool IsSymlink() const { return (Attr & faReparsePoint) != 0; }
  /// A regular file (not a folder, link, FIFO, socket or device): the only kind whose
  /// contents may be read.
  bool IsRegular() const;
};

/// Fills the status fields and the cheap attribute bits of `entry` (whose Name is set) from
/// statx relative to `dirFd`, never following a symbolic link. Clears the DOS bits.
/// Returns false (StatOk false, fields zero) when the entry vanished or cannot be examined.
bool StatEntry(int dirFd, FileEntry& entry);

/// Reads the DOS attribute bits (archive, system, temporary, offline) of an entry from its
/// extended attributes ("user.DOSATTRIB" of Samba, "system.ntfs_attrib" of ntfs-3g) and adds
/// them to entry.Attr. Does nothing more than once per entry; no bits where none are kept.
void LoadDosAttributes(FileEntry& entry);
/// The attribute number that a "user.DOSATTRIB" value carries (its leading "0x..." text),
/// 0 when it carries none.
std::uint32_t ParseDosAttribValue(std::string_view value);

/// The attribute bits from the facts statx gives (without the DOS bits).
std::uint32_t AttributesFromStat(std::string_view name, std::uint32_t mode, std::uint64_t size,
                                 std::uint64_t blocks, std::uint64_t statxAttributes);

/// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : FFd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : FFd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return FFd; }
  bool Valid() const { return FFd >= 0; }
  int Release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int FFd = -1;
};

/// Opens the folder `name` inside the folder `parentFd` for reading its entries, never
/// following a symbolic link. Invalid on failure (errno tells why).
UniqueFd OpenDirAt(int parentFd, const char* name);
/// Opens a folder by path (relative paths against the current folder); a symbolic link given
/// as the path itself is followed. Paths longer than PATH_MAX are opened component by
/// component. Invalid on failure (errno tells why).
UniqueFd OpenDirPath(const std::string& path);

/// Entry types as getdents reports them (DT_UNKNOWN when the file system does not tell).
enum class DirEntryType : std::uint8_t { Unknown, Directory, Regular, Symlink, Other };

/// The bytes getdents64 reads into, made on first use and left uninitialised: the kernel
/// writes them, so a walk of small folders touches only the first of its pages.
class DirBuffer {
 public:
  /// Size of a buffer that reads a few hundred entries per system call.
  static constexpr std::size_t kSize = 64 * 1024;
  char* Data() {
    if (!FBytes) FBytes.reset(new char[kSize]);
    return FBytes.get();
  }

 private:
  std::unique_ptr<char[]> FBytes;
};

/// Streams the entries of an open folder with getdents64, "." and ".." left out. The buffer
/// is the caller's, so one buffer serves a whole walk.
class DirReader {
 public:
  DirReader(int fd, DirBuffer& buffer);

  /// The next entry; false at the end or on a read error (then Error() is the errno).
  bool Next(std::string_view& name, DirEntryType& type);
  /// Starts again from the first entry.
  void Rewind();
  int Error() const { return FError; }

 private:
  int FFd;
  char* FBuffer;
  std::size_t FPos = 0, FEnd = 0;
  int FError = 0;
  bool FEof = false;
};

}  // namespace lw
