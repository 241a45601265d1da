#pragma once
// What is at a path, asked of the file system. An empty path is nothing.

#include <string>

namespace lw {

/// Something is there, whatever it is: a symbolic link counts even when its target is
/// missing (writing there would replace or follow it).
bool PathExists(const std::string& path);

/// A regular file, or a symbolic link to one.
bool IsRegularFile(const std::string& path);

/// A regular file (or a link to one) this process may run.
bool IsExecutableFile(const std::string& path);

/// A folder, or a symbolic link to one.
bool IsFolder(const std::string& path);

/// A file or folder whose owner may not write it (its owner's write permission is off).
bool IsWriteProtected(const std::string& path);

/// The path made absolute against the current folder (no symbolic links resolved, no "."
/// or ".." removed); a path that is absolute already is returned as it is.
std::string AbsoluteFilePath(const std::string& path);

}  // namespace lw
