/*
 * Keeps an append-only registry that maps MIME type names to dense icon indices: the vector gives
 * index to name, the hash map gives name to index, and one mutex guards both. The constructor
 * registers the generic type first, so it always holds index 0.
 */
#include "platform/FileIcons.h"

#include <mutex>
#include <unordered_map>

namespace lw {
namespace {

constexpr const char* kGenericType = "application/octet-stream";

}  // namespace

struct FileIcons::Impl {
  mutable std::mutex Mutex;
  std::vector<std::string> Types;
  std::unordered_map<std::string, int> Index;
};

FileIcons::FileIcons() : FImpl(std::make_unique<Impl>()) { IndexOf(kGenericType); }

FileIcons::~FileIcons() = default;

int FileIcons::IndexOf(std::string_view mimeTypeName) {
  std::lock_guard lock(FImpl->Mutex);
  // An empty name is looked up as the generic type, so it returns 0 and adds nothing.
  const std::string key(mimeTypeName.empty() ? std::string_view(kGenericType) : mimeTypeName);
  const auto it = FImpl->Index.find(key);
  if (it != FImpl->Index.end()) return it->second;
  const int index = static_cast<int>(FImpl->Types.size());
  FImpl->Types.push_back(key);
  FImpl->Index.emplace(key, index);
  return index;
}

int FileIcons::Count() const {
  std::lock_guard lock(FImpl->Mutex);
  return static_cast<int>(FImpl->Types.size());
}

std::string FileIcons::MimeTypeAt(int index) const {
  std::lock_guard lock(FImpl->Mutex);
  if (index < 0 || index >= static_cast<int>(FImpl->Types.size())) return {};
  return FImpl->Types[static_cast<std::size_t>(index)];
}

}  // namespace lw
