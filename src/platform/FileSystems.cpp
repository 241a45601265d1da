/*
 * Decides whether a folder walk may cross into another mount. It compares device numbers and, on a
 * new device, checks the statfs type against a fixed list of pseudo file system numbers.
 * MayEnterFolder stats without following links or automounting, and it opens an O_PATH descriptor
 * only when the device changed.
 */
#include "platform/FileSystems.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace lw {

bool IsPseudoFileSystemType(long type) {
  // Only the low 32 bits are compared, so a value whose upper bits are set by sign extension still
  // matches a 32-bit magic number.
  switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case 0x62656570ul:  // configfs
    case 0x65735543ul:  // fusectl
    case 0x19800202ul:  // mqueue
    case HUGETLBFS_MAGIC:
    case AUTOFS_SUPER_MAGIC:
    case BINFMTFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case EFIVARFS_MAGIC:
    case NSFS_MAGIC:
    case RDTGROUP_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

bool IsPseudoFileSystem(int fd) {
  struct statfs info {};
  return fd >= 0 && ::fstatfs(fd, &info) == 0 && IsPseudoFileSystemType(info.f_type);
}

bool MayEnterFolder(int parentFd, const char* name, dev_t parentDev, dev_t onlyDevice) {
  struct stat st {};
  if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return true;
  if (st.st_dev == parentDev) return true;
  if (onlyDevice != 0 && st.st_dev != onlyDevice) return false;
  // Another mount: look at its file system through a path descriptor, which mounts nothing.
  const int fd = ::openat(parentFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  // If even the path descriptor cannot be opened, entry is allowed.
  if (fd < 0) return true;
  const bool pseudo = IsPseudoFileSystem(fd);
  ::close(fd);
  return !pseudo;
}

}  // namespace lw
