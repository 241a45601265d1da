#pragma once
// The MIME database behind MimeTypes: the desktop's shared-mime-info read by Qt Core's
// QMimeDatabase. It lives in the module "listwright-mime.so" (src/MimeModule.cpp), which
// MimeTypes loads on its first question, so a listing without type columns never loads Qt.

#include <cstdint>
#include <string>
#include <string_view>

namespace lw {

/// The MIME module's name (platform/ProgramModules.h).
inline constexpr const char* kMimeModule = "mime";

/// The lookups MimeTypes asks of the database. Thread-safe.
class IMimeDatabase {
 public:
  virtual ~IMimeDatabase() = default;
  /// The type of a regular file by its name, its first bytes deciding between several types
  /// (see MimeTypes::TypeNameForFile); "application/octet-stream" when unknown.
  virtual std::string TypeNameForFile(std::string_view fileName, std::uint32_t mode, int dirFd,
                                      const char* openName) const = 0;
  /// The German description of a type, at most `maxLength` characters.
  virtual std::string Description(std::string_view mimeTypeName, int maxLength) const = 0;
};

/// The database on Qt Core; German descriptions (Qt's default locale becomes German when it is
/// some other language). Made by the MIME module's entry "LwNewMimeDatabase".
IMimeDatabase* NewQtMimeDatabase();

}  // namespace lw
