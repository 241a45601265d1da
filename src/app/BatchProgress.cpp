/*
 * Draws one progress line on a terminal stream and redraws it in place with a carriage return and
 * an erase-to-end-of-line sequence, cut to the terminal's width. SetMainText only stores the
 * count, while SetFolder, SetPhase and Writing redraw the line under the mutex. EndLine closes a
 * drawn line with a newline, and Finish does that before the base class finishes. When disabled,
 * the setters return at once.
 */
#include "app/BatchProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "foundation/FormatSettings.h"
#include "foundation/NumberText.h"

namespace lw {

namespace {

// Falls back to 80 columns when the stream is no terminal (the ioctl fails) or reports 10 columns
// or fewer.
std::size_t TerminalWidth(std::FILE* out) {
  struct winsize size {};
  if (::ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
  return 80;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each multi-byte character
// counts once.
std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

/// Byte offset of code point `index` (the size when the text is shorter).
std::size_t OffsetOf(std::string_view s, std::size_t index) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == index) return i;
      ++n;
    }
  }
  return s.size();
}

}  // namespace

BatchProgress::BatchProgress(std::FILE* out, bool enabled)
    : FOut(out), FEnabled(enabled), FStart(std::chrono::steady_clock::now()) {}

std::string BatchProgress::ElapsedText(std::chrono::steady_clock::duration elapsed) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  char text[32];
  // For example, 3725 s gives "1:02:05" and 75 s gives "1:15".
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return text;
}

std::string BatchProgress::FitWidth(const std::string& text, std::size_t width) {
  const std::size_t length = CodePoints(text);
  // Below 5 columns there is no room for both ends, so the text is cut plainly at `width`.
  if (length <= width || width < 5) return length <= width ? text : text.substr(0, OffsetOf(text, width));
  // For width 10 and a 20-character text, keepHead = 3 and keepTail = 6, so 3 + "…" + 6 = 10
  // characters.
  const std::size_t keepHead = (width - 1) / 3;
  const std::size_t keepTail = width - 1 - keepHead;
  return text.substr(0, OffsetOf(text, keepHead)) + "…" + text.substr(OffsetOf(text, length - keepTail));
}

std::string BatchProgress::Elapsed() const {
  return ElapsedText(std::chrono::steady_clock::now() - FStart);
}

void BatchProgress::Show(const std::string& text) {
  // One column less than the terminal width, so the last column stays free.
  const std::string line = FitWidth(text, TerminalWidth(FOut) - 1);
  std::fprintf(FOut, "\r%s\x1b[K", line.c_str());
  std::fflush(FOut);
  FLineShown = true;
}

void BatchProgress::SetMainText(const std::string& text) {
  if (!FEnabled) return;
  std::lock_guard lock(FMutex);
  FCount = text;  // shown with the folder that follows it
}

void BatchProgress::SetFolder(const std::string& folder) {
  if (!FEnabled) return;
  std::lock_guard lock(FMutex);
  FFolder = folder;
  Show((FCount.empty() ? std::string("Suche") : FCount) + " · " + Elapsed() + " · " + FFolder);
}

void BatchProgress::SetPhase(const std::string& text) {
  if (!FEnabled) return;
  std::lock_guard lock(FMutex);
  Show(text + " · " + Elapsed());
}

void BatchProgress::Writing(int position, int maximum) {
  if (!FEnabled) return;
  const auto now = std::chrono::steady_clock::now();
  // Position 0 is always drawn; later positions are drawn at most once every 200 ms.
  if (position > 0 && now - FLastWrite < std::chrono::milliseconds(200)) return;
  FLastWrite = now;
  std::lock_guard lock(FMutex);
  const FormatSettings& fs = GlobalFormatSettings();
  std::string text = "Die Ausgabe wird geschrieben: " + IntToStrThousands(position, fs);
  if (maximum > 0) text += " von " + IntToStrThousands(maximum, fs);
  text += " Zeilen · " + Elapsed();
  Show(text);
}

void BatchProgress::EndLine() {
  std::lock_guard lock(FMutex);
  // The newline is written only if a line was drawn, so a disabled run prints nothing here.
  if (FLineShown) {
    std::fputc('\n', FOut);
    std::fflush(FOut);
  }
  FLineShown = false;
}

void BatchProgress::Finish() {
  EndLine();
  WaitingSearchProgress::Finish();
}

}  // namespace lw
