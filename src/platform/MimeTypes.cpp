/*
 * Type names and descriptions come from a database that a module entry makes, loaded once on the
 * first question that needs it. Folders, pipes, sockets, devices and links are named from their
 * mode without loading anything. Descriptions are cached per type name under a mutex, while the
 * database itself is asked outside the lock.
 */
#include "platform/MimeTypes.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/MimeDatabase.h"
#include "platform/ProgramModules.h"

namespace lw {

struct MimeTypes::Impl {
  std::once_flag Load;
  std::unique_ptr<IMimeDatabase> Db;  // null when the module cannot be loaded
  mutable std::mutex Mutex;
  // Description per MIME type name; a listing meets few distinct types.
  mutable std::unordered_map<std::string, std::string> Descriptions;
};

MimeTypes::MimeTypes() : FImpl(std::make_unique<Impl>()) {}

MimeTypes::~MimeTypes() = default;

const IMimeDatabase* MimeTypes::Database() const {
  // call_once runs the load a single time even when threads ask together, so a failing module
  // warns once and Db stays null for every later call.
  std::call_once(FImpl->Load, [this] {
    using Entry = IMimeDatabase* (*)();
    std::string error;
    if (const auto make = ProgramModuleFunction<Entry>(kMimeModule, "LwNewMimeDatabase", &error))
      FImpl->Db.reset(make());
    else
      std::fprintf(stderr, "Warnung: %s Die Spalten der Dateitypen bleiben leer.\n", error.c_str());
  });
  return FImpl->Db.get();
}

std::string MimeTypes::TypeNameForFile(std::string_view fileName, std::uint32_t mode, int dirFd,
                                       const char* openName) const {
  // Mode 0 stands for a regular file, so it goes to the database just as an S_ISREG mode does.
  if (mode != 0 && !S_ISREG(mode)) {
    if (S_ISDIR(mode)) return "inode/directory";
    if (S_ISFIFO(mode)) return "inode/fifo";
    if (S_ISSOCK(mode)) return "inode/socket";
    if (S_ISCHR(mode)) return "inode/chardevice";
    if (S_ISBLK(mode)) return "inode/blockdevice";
    if (S_ISLNK(mode)) return "inode/symlink";
  }
  const IMimeDatabase* db = Database();
  return db ? db->TypeNameForFile(fileName, mode, dirFd, openName) : std::string();
}

std::string MimeTypes::Description(std::string_view mimeTypeName) const {
  const std::string key(mimeTypeName);
  {
    std::lock_guard lock(FImpl->Mutex);
    const auto it = FImpl->Descriptions.find(key);
    if (it != FImpl->Descriptions.end()) return it->second;
  }
  const IMimeDatabase* db = Database();
  if (!db) return {};
  std::string description = db->Description(key, kMaxDescriptionLength);
  // Two threads may both miss the cache and ask for the same type; emplace keeps the first entry
  // and ignores the second.
  std::lock_guard lock(FImpl->Mutex);
  FImpl->Descriptions.emplace(key, description);
  return description;
}

std::string MimeTypes::DescriptionForFile(std::string_view fileName, std::uint32_t mode) const {
  return Description(TypeNameForFile(fileName, mode));
}

}  // namespace lw
