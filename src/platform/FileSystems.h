#pragma once
// File systems a folder walk must not enter: the kernel's pseudo file systems (proc, sysfs,
// cgroup, devpts, debugfs, tracefs, ...), whose "files" are live kernel state with made-up
// sizes, and automounter points, which would mount remote shares just by being looked at.

#include <sys/types.h>

namespace lw {

/// True for the statfs type numbers of the kernel's pseudo file systems and of autofs.
bool IsPseudoFileSystemType(long type);

/// The file system of an open descriptor is a pseudo file system.
bool IsPseudoFileSystem(int fd);

/// Whether the walk may enter the folder `name` in the folder open as `parentFd`, whose
/// device is `parentDev`: a folder on the same device always; one that is the root of another
/// mount only when that is not a pseudo file system and, with `onlyDevice` non-zero, when it
/// is on that device. Nothing is mounted by the look (an automounter point stays untouched).
/// A folder whose status cannot be read is allowed (opening it reports the failure).
bool MayEnterFolder(int parentFd, const char* name, dev_t parentDev, dev_t onlyDevice);

}  // namespace lw
