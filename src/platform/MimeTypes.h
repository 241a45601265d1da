#pragma once
// File type names through the desktop's MIME database (shared-mime-info): which MIME type a
// file has by its name, and the type's German description ("PDF-Dokument", "JPEG-Bild",
// "unbekannt"), as the type columns of a listing show them. The database itself is in a module
// (platform/MimeDatabase.h), loaded on the first question that needs it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lw {

class IMimeDatabase;

/// The MIME database. Thread-safe: the search thread asks it for every listed file.
class MimeTypes {
 public:
  /// The database is loaded on first use. The descriptions are German: the program speaks
  /// German throughout. Where the module cannot be loaded, a warning goes to standard error
  /// once and every answer below is empty (the inode types of `mode` excepted).
  MimeTypes();
  ~MimeTypes();
  MimeTypes(const MimeTypes&) = delete;
  MimeTypes& operator=(const MimeTypes&) = delete;

  /// The MIME type name of a file by its name; `mode` is the file's st_mode, so FIFOs,
  /// sockets, devices and folders get their "inode/..." types (0 for "a regular file").
  /// Unknown names give "application/octet-stream". Where the name fits more than one type
  /// ("*.pm": Perl module or PageMaker document) and the file is given as openName relative
  /// to the folder descriptor dirFd, its first bytes decide, as in file managers; names with
  /// one type are never read.
  std::string TypeNameForFile(std::string_view fileName, std::uint32_t mode = 0, int dirFd = -1,
                              const char* openName = nullptr) const;

  /// The German description of a MIME type, at most 80 characters ("unbekannt" for an
  /// unknown type name).
  std::string Description(std::string_view mimeTypeName) const;

  /// Description(TypeNameForFile(fileName, mode)).
  std::string DescriptionForFile(std::string_view fileName, std::uint32_t mode = 0) const;

  /// Longest description returned (in characters).
  static constexpr int kMaxDescriptionLength = 80;

 private:
  /// The module's database, loaded on the first call; null when it cannot be.
  const IMimeDatabase* Database() const;

  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace lw
