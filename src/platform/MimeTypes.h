#pragma once
// File type names through the desktop's MIME database (shared-mime-info): which MIME type a
// file has by its name, and the type's German description ("PDF-Dokument", "JPEG-Bild",
// "unbekannt"), as the type columns of a listing show them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lw {

/// The MIME database. Thread-safe: the search thread asks it for every listed file.
class MimeTypes {
 public:
  /// Prepares the database. The descriptions follow the default locale of Qt, which is set to
  /// German here when it is some other language: the program speaks German throughout.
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
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace lw
