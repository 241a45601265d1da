#pragma once
// The label of the file system a folder lies on, as far as an unprivileged process can tell.

#include <string>

namespace lw {

/// The label of the file system that holds `folder`: the entry of /dev/disk/by-label whose
/// block device is the folder's device, with udev's "\xNN" escapes decoded. Empty when the
/// file system has no label or none can be read (no such entry, a file system without a
/// block device of its own such as overlay, tmpfs or btrfs subvolumes, no permission).
std::string FileSystemLabel(const std::string& folder);

}  // namespace lw
