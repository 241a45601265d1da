/*
 * Checks how file-system type numbers from statfs are sorted into pseudo and real kinds. It also
 * checks that MayEnterFolder, given the root's device, refuses the mounted /proc while allowing an
 * ordinary folder and a missing one.
 */
#include "platform/FileSystems.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace lw {
namespace {

TEST(FileSystems, PseudoFileSystemsAreKnownByTheirType) {
  // Kernel-provided file systems that expose no user files.
  const long pseudo[] = {PROC_SUPER_MAGIC, SYSFS_MAGIC,        CGROUP2_SUPER_MAGIC,
                         DEVPTS_SUPER_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC,
                         AUTOFS_SUPER_MAGIC, 0x19800202L /* mqueue */};
  // Disk, memory, network, overlay and fuse file systems hold real files and must not be skipped.
  const long real[] = {EXT4_SUPER_MAGIC,      TMPFS_MAGIC, BTRFS_SUPER_MAGIC, NFS_SUPER_MAGIC,
                       OVERLAYFS_SUPER_MAGIC, 0x65735546L /* fuse */};
  for (const long type : pseudo)
    EXPECT_TRUE(IsPseudoFileSystemType(type)) << std::hex << type;
  for (const long type : real)
    EXPECT_FALSE(IsPseudoFileSystemType(type)) << std::hex << type;
}

TEST(FileSystems, TheRootMayEnterEverythingButProc) {
  // Without a real proc mount there is nothing to refuse, so the check would prove nothing.
  struct statfs proc {};
  if (::statfs("/proc", &proc) != 0 || proc.f_type != PROC_SUPER_MAGIC)
    GTEST_SKIP() << "/proc is not mounted here; check skipped";
  const int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(root, 0);
  struct stat st {};
  ASSERT_EQ(::fstat(root, &st), 0);
  // The root's own device number is passed, so refusing "proc" rests on its type and not on the
  // device.
  EXPECT_FALSE(MayEnterFolder(root, "proc", st.st_dev, 0));
  EXPECT_TRUE(MayEnterFolder(root, "etc", st.st_dev, 0));
  EXPECT_TRUE(MayEnterFolder(root, "gibt-es-nicht", st.st_dev, 0));  // opening reports it
  ::close(root);
}

}  // namespace
}  // namespace lw
