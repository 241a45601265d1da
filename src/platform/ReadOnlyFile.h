#pragma once
// Opening a listed file for reading. A listing meets files that anyone could have replaced a
// moment ago, so a file is opened without ever blocking (a FIFO or a device swapped in for it
// would otherwise hang the open) and is used only when it turned out to be a regular file.

#include <cstddef>
#include <string>

namespace lw {

/// Opens name relative to the folder descriptor dirFd (AT_FDCWD for a path) for reading,
/// close-on-exec, following a symbolic link. Returns the descriptor, in blocking mode again,
/// or -1 when the open fails or what was opened is not a regular file.
int OpenRegularFileForReading(int dirFd, const char* name);

/// Up to maxBytes from the start of the file (fewer when it is shorter); empty when it cannot
/// be opened as OpenRegularFileForReading describes or reading fails.
std::string ReadFileHead(int dirFd, const char* name, std::size_t maxBytes);

}  // namespace lw
