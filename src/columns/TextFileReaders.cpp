#include "columns/TextFileReaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "foundation/NaturalCompare.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextTools.h"
#include "platform/ReadOnlyFile.h"

namespace lw {
namespace {

// An open regular file, read line by line (line ends CR LF, LF or CR).
class LineFile {
 public:
  // Opens only regular files (after following a symbolic link): a FIFO or device is never
  // opened, since that could block or have side effects.
  bool Open(int dirFd, const char* name) {
    FFd = OpenRegularFileForReading(dirFd, name);
    if (FFd < 0) return false;
    struct stat st {};
    if (fstat(FFd, &st) != 0) return false;
    FSize = static_cast<std::uint64_t>(st.st_size);
    return true;
  }
  ~LineFile() {
    if (FFd >= 0) close(FFd);
  }
  std::uint64_t Size() const { return FSize; }
  // Reads no further than `bytes` into the file: the rest counts as absent.
  void Limit(std::uint64_t bytes) { FBudget = bytes; }

  // The next line without its end; false at the end of the file or on a read error.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (FPos == FEnd && !Fill()) return any;
      while (FPos < FEnd) {
        const char c = FBuf[FPos++];
        if (FSkipLf) {
          FSkipLf = false;
          if (c == '\n') continue;
        }
        if (c == '\n') return true;
        if (c == '\r') {
          FSkipLf = true;
          return true;
        }
        line += c;
        any = true;
      }
    }
  }
  bool Failed() const { return FFailed; }
  // Whether anything follows (a further line exists).
  bool AtEnd() {
    for (;;) {
      if (FPos == FEnd && !Fill()) return true;
      if (FSkipLf && FBuf[FPos] == '\n') {
        FSkipLf = false;
        ++FPos;
        continue;
      }
      return false;
    }
  }

  bool ReadAll(std::string& text, std::size_t limit) {
    text.clear();
    while (Fill()) {
      text.append(FBuf.data() + FPos, FEnd - FPos);
      FPos = FEnd;
      if (text.size() > limit) return false;
    }
    return !FFailed;
  }

 private:
  bool Fill() {
    for (;;) {
      if (FBudget == 0) return false;
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(FBuf.size(), FBudget));
      const ssize_t n = read(FFd, FBuf.data(), want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FFailed = true;
      if (n <= 0) return false;
      FPos = 0;
      FEnd = static_cast<std::size_t>(n);
      FBudget -= static_cast<std::uint64_t>(n);
      return true;
    }
  }

  int FFd = -1;
  std::uint64_t FSize = 0;
  std::uint64_t FBudget = UINT64_MAX;
  std::vector<char> FBuf = std::vector<char>(64 * 1024);
  std::size_t FPos = 0, FEnd = 0;
  bool FSkipLf = false;
  bool FFailed = false;
};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of `word` (lower case ASCII) in `text` with letter case ignored.
std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from = 0) {
  if (word.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && LowerAscii(text[i + k]) == word[k]) ++k;
    if (k == word.size()) return i;
  }
  return std::string_view::npos;
}

// Files written by Windows programs are Windows-1252; today's files are mostly UTF-8. Bytes
// that form valid UTF-8 are taken as such, everything else as Windows-1252.
std::string ToUtf8(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

constexpr std::uint64_t kHtmlTitleSearchBytes = 1024 * 1024;
constexpr std::string_view kOpen = "<title>";
constexpr std::string_view kClose = "</title>";

// The title search over a source of lines (shared by the file and the in-memory forms).
template <typename NextLine, typename HasMore>
std::string FindTitle(NextLine next, HasMore hasMore) {
  std::string line;
  while (next(line)) {
    const std::size_t open = FindNoCase(line, kOpen);
    if (open == std::string::npos) continue;
    const std::size_t start = open + kOpen.size();
    const std::size_t close = FindNoCase(line, kClose, start);
    if (close != std::string::npos) return ToUtf8(std::string_view(line).substr(start, close - start));
    if (!hasMore()) return {};
    std::string title = line.substr(start);
    while (next(line)) {
      title += ' ';
      const std::size_t end = FindNoCase(line, kClose);
      if (end != std::string::npos) {
        title.append(line, 0, end);
        break;
      }
      title += line;
    }
    return ToUtf8(title);
  }
  return {};
}

// Lines of text in memory, with the same line ends as LineFile.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : FText(text) {}
  bool Next(std::string& line) {
    if (FPos >= FText.size()) return false;
    std::size_t end = FPos;
    while (end < FText.size() && FText[end] != '\r' && FText[end] != '\n') ++end;
    line.assign(FText.substr(FPos, end - FPos));
    FPos = end;
    if (FPos < FText.size()) {
      const char lineEnd = FText[FPos++];
      if (lineEnd == '\r' && FPos < FText.size() && FText[FPos] == '\n') ++FPos;
    }
    return true;
  }
  bool HasMore() const { return FPos < FText.size(); }

 private:
  std::string_view FText;
  std::size_t FPos = 0;
};

}  // namespace

std::string HtmlTitleFromText(std::string_view text) {
  TextLines lines(text);
  return FindTitle([&](std::string& l) { return lines.Next(l); }, [&] { return lines.HasMore(); });
}

bool ReadHtmlTitle(int dirFd, const char* name, std::string& title) {
  title.clear();
  LineFile file;
  if (!file.Open(dirFd, name)) return false;
  // A page names itself in its head, within its first kilobytes. Reading no further bounds
  // time and memory for huge files (a gigabyte on one line) that merely end in ".htm".
  file.Limit(kHtmlTitleSearchBytes);
  title = FindTitle([&](std::string& l) { return file.Next(l); }, [&] { return !file.AtEnd(); });
  if (file.Failed()) {
    title.clear();
    return false;
  }
  return true;
}

std::string InternetShortcutUrlFromText(std::string_view bytes) {
  std::string text;
  if (const auto bom = DetectByteOrderMark(bytes)) {
    text = DecodeText(bytes.substr(bom->length), bom->encoding);
  } else {
    text = ToUtf8(bytes);
  }
  TextLines lines(text);
  std::string line;
  bool inSection = false;
  while (lines.Next(line)) {
    const std::string_view l = TrimBlanks(line);
    if (!l.empty() && l.front() == '[') {
      const std::size_t close = l.find(']');
      const std::string_view name =
          TrimBlanks(l.substr(1, close == std::string_view::npos ? l.size() - 1 : close - 1));
      if (inSection) return {};  // the section has ended without the key
      inSection = SameText(name, "InternetShortcut");
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = l.find('=');
    if (eq == std::string_view::npos || !SameText(TrimBlanks(l.substr(0, eq)), "URL"))
      continue;
    std::string_view value = TrimBlanks(l.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

bool ReadInternetShortcutUrl(int dirFd, const char* name, std::string& url) {
  url.clear();
  LineFile file;
  if (!file.Open(dirFd, name)) return false;
  if (file.Size() > kMaxShortcutFileSize) return true;
  std::string bytes;
  if (!file.ReadAll(bytes, kMaxShortcutFileSize)) return !file.Failed();
  url = InternetShortcutUrlFromText(bytes);
  return true;
}

}  // namespace lw
