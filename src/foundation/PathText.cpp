/*
 * Splits "/"-separated path text into folder, name and extension, working only on the text with
 * the last "/" and the name's last ".".
 */
#include "foundation/PathText.h"

namespace lw {

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string NameOf(std::string_view path) {
  if (path == "/") return "/";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtensionOf(std::string_view path) {
  const std::string name = NameOf(path);
  const std::size_t dot = name.rfind('.');
  // A leading dot counts, so "a/.hidden" gives ".hidden" as its extension.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace lw
