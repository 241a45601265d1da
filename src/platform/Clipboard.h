#pragma once
// Putting export results on the desktop clipboard. Callers describe the content in the
// program's own terms (Unicode text, the "HTML Format" data with its offset header, rich
// text); the implementation offers each under the names desktop programs look for.

#include <optional>
#include <string>

namespace lw {

/// One clipboard content; every part that is set is offered, together.
struct ClipboardContent {
  /// Plain text, UTF-8.
  std::optional<std::string> UnicodeText;
  /// The data of the registered format "HTML Format" (offset header, UTF-8 HTML, zero byte).
  std::optional<std::string> HtmlFormat;
  /// The bare HTML source (offered as text/html).
  std::optional<std::string> HtmlSource;
  /// Bytes of the registered format "Rich Text Format".
  std::optional<std::string> RichText;
  /// A picture as PNG bytes (offered as image/png and as the desktop's image).
  std::optional<std::string> PngImage;
};

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  /// Replaces the clipboard's content; false when no clipboard is available.
  virtual bool Put(const ClipboardContent& content) = 0;
};

/// The clipboard of the running Qt application (false without a QGuiApplication).
/// Offers text/plain, text/html, text/rtf and application/rtf, and the registered names
/// "HTML Format" and "Rich Text Format" as Windows clipboard formats.
class QtClipboard : public IClipboard {
 public:
  bool Put(const ClipboardContent& content) override;
};

/// Keeps the last content (tests, and runs without a desktop).
class MemoryClipboard : public IClipboard {
 public:
  bool Put(const ClipboardContent& content) override {
    Content = content;
    ++PutCount;
    return true;
  }
  ClipboardContent Content;
  int PutCount = 0;
};

}  // namespace lw
