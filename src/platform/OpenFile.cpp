/*
 * Desktop launches for written files, checks before writing, and private temporary folders and
 * files. The functions share no state; the temporary ones all start below the folder that
 * TemporaryFolderBase takes from TMPDIR. Each probe creates a real file and removes it again at
 * once.
 */
#include "platform/OpenFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/Process.h"
#include "platform/PathStatus.h"

namespace lw {

bool DesktopFileLauncher::Open(const std::string& path) {
  // Without xdg-open on the search path nothing starts and the answer is false.
  const std::string opener = FindExecutable("xdg-open");
  if (opener.empty()) return false;
  return StartDetached(opener, {AbsoluteFilePath(path)});
}

bool DesktopFileLauncher::Print(const std::string& path) {
  const std::string lp = FindExecutable("lp");
  if (lp.empty()) return false;
  ProcessOptions options;
  options.Timeout = std::chrono::seconds(60);
  options.MaxOutputBytes = 64 * 1024;
  // The "--" ends lp's options; the run is limited to 60 seconds and 64 KiB of output.
  return RunProcess(lp, {"--", AbsoluteFilePath(path)}, options).Succeeded();
}

std::string SystemErrorText(int err) {
  // The reasons a user meets when writing and reading files, in the program's language.
  switch (err) {
    case EACCES:
    case EPERM: return "Keine Berechtigung";
    case ENOENT: return "Datei oder Ordner nicht vorhanden";
    case ENOTDIR: return "Ein Teil des Pfads ist kein Ordner";
    case EISDIR: return "Ist ein Ordner";
    case EEXIST: return "Die Datei existiert bereits";
    case ENOSPC: return "Auf dem Datenträger ist kein Platz mehr";
    case EDQUOT: return "Das Speicherkontingent ist erschöpft";
    case EROFS: return "Das Dateisystem ist schreibgeschützt";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang";
    case ELOOP: return "Zu viele Ebenen symbolischer Verknüpfungen oder eine Ordnerschleife";
    case EIO: return "Ein-/Ausgabefehler des Datenträgers";
    case EMFILE:
    case ENFILE: return "Zu viele geöffnete Dateien";
    case EBUSY: return "Das Gerät oder die Datei ist belegt";
    case ETXTBSY: return "Die Datei wird gerade ausgeführt";
    case EFBIG: return "Die Datei ist zu groß";
    case ENOMEM: return "Nicht genügend Arbeitsspeicher";
    case ESTALE: return "Die Netzwerkdatei ist nicht mehr gültig";
    case ENOTCONN:
    case EHOSTDOWN:
    case ETIMEDOUT: return "Die Verbindung zum Netzlaufwerk ist unterbrochen";
    default: break;
  }
  char buffer[256];
  // GNU strerror_r returns the text (possibly a static one), not an error code.
  const char* text = strerror_r(err, buffer, sizeof buffer);
  return text ? text : "";
}

FileResult CheckFolderWritable(const std::string& folder) {
  // An empty folder means the current one: "" gives "./.listwright-check-XXXXXX" and "out" gives
  // "out/.listwright-check-XXXXXX"; mkstemp replaces the X's and creates the file exclusively.
  std::string pattern = folder.empty() ? std::string(".") : folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += ".listwright-check-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return FileResult::FromErrno(errno, "create", folder);
  close(fd);
  unlink(pattern.c_str());
  return FileResult::Success();
}

bool FileInUseByOtherProgram(const std::string& path) {
  struct stat info {};
  // Missing files and anything but regular files count as not in use.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

  // Opening for writing without O_TRUNC leaves the contents alone; a running program's image
  // refuses with ETXTBSY, while other refusals such as EACCES answer false.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ETXTBSY;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_GETLK asks whether a write lock over the whole file would conflict; this process's own locks
  // never conflict, so only another process's lock answers true.
  const bool locked = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  close(fd);
  if (locked) return true;

  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat lockInfo {};
  // For "/a/report.odt" this looks for "/a/.~lock.report.odt#"; a name without a slash is looked
  // for in the current folder.
  return stat((folder + ".~lock." + name + "#").c_str(), &lockInfo) == 0;
}

namespace {

std::string TemporaryFolderBase() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

}  // namespace

std::string MakePrivateTempFolder() {
  std::string pattern = TemporaryFolderBase();
  if (pattern.back() != '/') pattern += '/';
  pattern += "listwright-XXXXXX";
  // mkdtemp creates the folder with mode 0700 and rewrites the X's in pattern into the folder's
  // actual name.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void RemovePrivateTempFolder(const std::string& folder) {
  if (folder.empty()) return;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Flags 0 remove only non-folders; a subfolder stays, then rmdir fails and the folder
      // remains. No error is reported.
      unlinkat(dirfd(dir), name.c_str(), 0);
    }
    closedir(dir);
  }
  rmdir(folder.c_str());
}

int OpenAnonymousTemporaryFile() {
  const std::string folder = TemporaryFolderBase();
  // O_TMPFILE makes an inode in the folder without any name, so it never appears in a listing.
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without unnamed files: a private name, removed at once.
  std::string pattern = folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += ".listwright-XXXXXX";
  const int named = mkostemp(pattern.data(), O_CLOEXEC);
  if (named < 0) return -1;
  // The name is removed at once, leaving the open descriptor as the file's only reference.
  unlink(pattern.c_str());
  return named;
}

}  // namespace lw
