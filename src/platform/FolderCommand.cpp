/*
 * Builds, writes, reads back and deletes the two desktop files of a folder command: an application
 * entry and a KDE service menu, both under the XDG data folder. Install turns the argument vector
 * into an Exec line by quoting each argument, doubling percent signs and keeping %f bare. It then
 * escapes the values and writes each file atomically with its own mode. Errors come back as text,
 * with empty meaning success, and GetCaption reads the Name back and unescapes it.
 */
#include "platform/FolderCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/AtomicFile.h"

namespace fs = std::filesystem;

namespace lw {
namespace {

std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is used; otherwise HOME/.local/share, or /tmp/.local/share when
  // HOME is unset or empty.
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    // Example: "my app.v2" becomes "my_app_v2"; an empty name becomes "_".
    out += ok ? c : '_';
  }
  return out.empty() ? "_" : out;
}

// Every "%" of the command is literal (doubled) except the field code "%f", which must not sit
// inside a quoted argument: the text around it is quoted on its own where needed.
std::string ExecLine(const std::vector<std::string>& command) {
  auto literal = [](const std::string& text) {
    std::string out;
    // Quoting comes first, then each percent sign is doubled, so "50%" becomes "50%%".
    for (char c : DesktopExecQuote(text)) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
  };
  std::string exec;
  for (const std::string& arg : command) {
    if (!exec.empty()) exec += ' ';
    const size_t at = arg.find("%f");
    if (at == std::string::npos) {
      exec += literal(arg);
      continue;
    }
    const std::string before = arg.substr(0, at), after = arg.substr(at + 2);
    // Example: /a b/%f becomes "/a b/"%f, with the text before the code quoted on its own; only
    // the first %f of an argument stays a field code.
    exec += (before.empty() ? "" : literal(before)) + "%f" + (after.empty() ? "" : literal(after));
  }
  return exec;
}

std::string WriteText(const std::string& path, const std::string& text, mode_t mode) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) return "Der Ordner \"" + fs::path(path).parent_path().string() +
                 "\" kann nicht angelegt werden: " + ec.message();
  const FileResult r = AtomicFile::WriteWholeFile(path, text);
  if (!r) return "Die Datei \"" + path + "\" kann nicht geschrieben werden: " + r.Message;
  chmod(path.c_str(), mode);
  return {};
}

}  // namespace

FolderCommandFiles FolderCommandPaths(const std::string& uniqueName) {
  const std::string base = DataHome();
  const std::string file = SafeName(uniqueName) + "-folder.desktop";
  return {base + "/applications/" + file, base + "/kio/servicemenus/" + file};
}

std::string DesktopExecQuote(const std::string& argument) {
  // An empty argument is quoted too, giving two double quotes.
  static const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";
  if (!argument.empty() && argument.find_first_of(kReserved) == std::string::npos)
    return argument;
  std::string out = "\"";
  for (char c : argument) {
    // Inside the quotes only these four characters get a backslash, e.g. a$b c becomes "a\$b c".
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string DesktopEscapeValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        // Other control characters are dropped; bytes from 0x80 up pass unchanged, so UTF-8 text
        // survives.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    }
  }
  // Example: a value starting with a space, " x", is written as \sx.
  if (!out.empty() && out.front() == ' ') out = "\\s" + out.substr(1);
  return out;
}

std::string DesktopUnescapeValue(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps both characters, so \q stays \q.
      default: out += '\\'; out += value[i];
    }
  }
  return out;
}

std::string FolderCmdInstall(const std::string& uniqueName, const std::string& caption,
                             const std::vector<std::string>& command) {
  const FolderCommandFiles files = FolderCommandPaths(uniqueName);
  const std::string name = DesktopEscapeValue(caption);
  // The Exec value is escaped a second time, doubling backslashes from quoting: the quoted "a\$b
  // c" is stored as "a\\$b c".
  const std::string exec = DesktopEscapeValue(ExecLine(command));

  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Exec=" << exec << "\n"
        << "MimeType=inode/directory;\n"
        << "Icon=document-print\n"
        << "Terminal=false\n"
        << "NoDisplay=true\n";
  std::ostringstream service;
  service << "[Desktop Entry]\n"
          << "Type=Service\n"
          << "MimeType=inode/directory;\n"
          << "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
          << "Actions=" << SafeName(uniqueName) << ";\n\n"
          << "[Desktop Action " << SafeName(uniqueName) << "]\n"
          << "Name=" << name << "\n"
          << "Icon=document-print\n"
          << "Exec=" << exec << "\n";

  std::string error = WriteText(files.DesktopEntry, entry.str(), 0644);
  // The service menu is written only when the entry was.
  if (error.empty()) error = WriteText(files.ServiceMenu, service.str(), 0755);  // KDE wants +x
  return error;
}

std::string FolderCmdRemove(const std::string& uniqueName) {
  const FolderCommandFiles files = FolderCommandPaths(uniqueName);
  // Files are deleted in order; the first error other than ENOENT returns at once.
  for (const std::string& path : {files.DesktopEntry, files.ServiceMenu}) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
      return "Die Datei \"" + path + "\" kann nicht gelöscht werden: " + std::strerror(errno);
  }
  return {};
}

std::string FolderCmdGetCaption(const std::string& uniqueName) {
  std::ifstream in(FolderCommandPaths(uniqueName).DesktopEntry);
  std::string line;
  bool inMain = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inMain = line == "[Desktop Entry]";
      continue;
    }
    // Only keys of the [Desktop Entry] group count, and the first Name= wins; localised keys like
    // Name[de]= do not match the prefix.
    if (inMain && line.rfind("Name=", 0) == 0) return DesktopUnescapeValue(line.substr(5));
  }
  return {};
}

std::string ProgramPath(const std::string& fallback) {
  std::string buf(4096, '\0');
  // readlink adds no terminating NUL, so the string is cut to the returned length; failure or an
  // empty result gives the fallback.
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return fallback;
  buf.resize(static_cast<size_t>(n));
  return buf;
}

}  // namespace lw
