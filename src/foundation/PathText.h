#pragma once
// Paths as text: the parts of a path, without asking the file system. A path's separator is
// "/"; a path is never normalised here ("a//b" keeps its two slashes before "b").

#include <string>
#include <string_view>

namespace lw {

/// The folder part of a path: everything before the last "/", without that slash; "/" for a
/// name in the root ("/a" -> "/"); "" for a bare name ("a.txt" -> "").
std::string FolderOf(std::string_view path);

/// The last component: the text after the last "/", the whole text when there is none;
/// "" when the path ends with "/"; the root "/" is its own name.
std::string NameOf(std::string_view path);

/// The extension of the last component with its point ("a/b.tar.gz" -> ".gz"); "" when the
/// name has no point.
std::string ExtensionOf(std::string_view path);

}  // namespace lw
