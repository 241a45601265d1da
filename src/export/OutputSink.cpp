/*
 * Implements the two line sinks. StringListSink appends each line to one text and counts the
 * lines. FileLineSink turns the text into the file's encoding and writes it through an AtomicFile,
 * which Open starts and Commit or Discard ends.
 */
#include "export/OutputSink.h"

#include "foundation/TextEncoding.h"

namespace lw {

void StringListSink::OutputLn(std::string_view line) {
  FText.append(line);
  FText.append("\r\n");
  ++FLines;
}

void StringListSink::OutputLines(std::string_view lines, int count) {
  FText.append(lines);
  // The text already carries its CR LFs, so only the counter moves, by the caller's count.
  FLines += count;
}

FileLineSink::FileLineSink(std::string path, OutputEncoding encoding)
    : FFile(std::move(path)), FEncoding(encoding) {}

FileResult FileLineSink::Open() {
  FileResult result = FFile.Open();
  // The mark is written only for Utf8Bom, and only when the file opened.
  if (result && FEncoding == OutputEncoding::Utf8Bom) FFile.Write("\xEF\xBB\xBF");
  return result;
}

void FileLineSink::WriteEncoded(std::string_view text) {
  switch (FEncoding) {
    case OutputEncoding::Utf8Bom:
    case OutputEncoding::Utf8:
      FFile.Write(text);
      break;
    case OutputEncoding::Ansi:
      FFile.Write(Utf8ToAnsi(text));
      break;
    case OutputEncoding::Ascii: {
      // FScratch is cleared rather than made anew, so it keeps its capacity from call to call.
      FScratch.clear();
      for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
          FScratch += static_cast<char>(c);
        } else if ((c & 0xC0) != 0x80) {
          FScratch += '?';  // one mark per character, not per byte
        }
      }
      FFile.Write(FScratch);
      break;
    }
  }
}

void FileLineSink::OutputLn(std::string_view line) {
  WriteEncoded(line);
  FFile.Write("\r\n");
}

// The count is not used, because the file keeps no line count.
void FileLineSink::OutputLines(std::string_view lines, int) { WriteEncoded(lines); }

FileResult FileLineSink::Commit() { return FFile.Commit(); }

void FileLineSink::Discard() { FFile.Discard(); }

}  // namespace lw
