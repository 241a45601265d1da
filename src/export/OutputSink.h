#pragma once
// Where the lines of an export go: a text kept in memory (clipboard, preview) or a file. A
// line may itself hold CR LF (several physical lines in one call); every line is followed by
// CR LF, the last one included.

#include <string>
#include <string_view>

#include "foundation/AtomicFile.h"

namespace lw {

class ILineSink {
 public:
  virtual ~ILineSink() = default;
  /// Emits one line followed by CR LF.
  virtual void OutputLn(std::string_view line) = 0;
  /// Emits `count` lines given as one text, each already followed by CR LF: the same output
  /// as OutputLn for each of them.
  virtual void OutputLines(std::string_view lines, int count) = 0;
};

/// The lines as one UTF-8 text.
class StringListSink : public ILineSink {
 public:
  void OutputLn(std::string_view line) override;
  void OutputLines(std::string_view lines, int count) override;
  /// The text, CR LF after every line.
  const std::string& Text() const { return FText; }
  std::string TakeText() { return std::move(FText); }
  int LineCount() const { return FLines; }

 private:
  std::string FText;
  int FLines = 0;
};

/// Byte encodings of export files.
enum class OutputEncoding {
  Utf8Bom,  ///< UTF-8 with byte-order mark
  Utf8,     ///< UTF-8 without mark
  Ansi,     ///< Windows-1252; characters it cannot hold become "?"
  Ascii,    ///< 7-bit; every other character becomes "?" (the writer escapes beforehand)
};

/// The lines written to a file through a temporary file that replaces the destination only
/// when Commit succeeds, so a failed export never leaves a half-written file behind.
class FileLineSink : public ILineSink {
 public:
  FileLineSink(std::string path, OutputEncoding encoding);

  /// Creates the temporary file and writes the encoding's byte-order mark.
  FileResult Open();
  void OutputLn(std::string_view line) override;
  void OutputLines(std::string_view lines, int count) override;
  /// Puts the file in place of the destination; after a failure the destination is as it was.
  FileResult Commit();
  /// Gives up; the destination stays as it was.
  void Discard();
  const std::string& Path() const { return FFile.Path(); }

 private:
  /// Writes text in the file's encoding (line breaks are ASCII and stay as they are).
  void WriteEncoded(std::string_view text);

  AtomicFile FFile;
  OutputEncoding FEncoding;
  std::string FScratch;
};

}  // namespace lw
