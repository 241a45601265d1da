#include "export/OutputSink.h"

#include "foundation/TextEncoding.h"

namespace lw {

void StringListSink::OutputLn(std::string_view line) {
  FText.append(line);
  FText.append("\r\n");
  ++FLines;
}

FileLineSink::FileLineSink(std::string path, OutputEncoding encoding)
    : FFile(std::move(path)), FEncoding(encoding) {}

FileResult FileLineSink::Open() {
  FileResult result = FFile.Open();
  if (result && FEncoding == OutputEncoding::Utf8Bom) FFile.Write("\xEF\xBB\xBF");
  return result;
}

void FileLineSink::OutputLn(std::string_view line) {
  switch (FEncoding) {
    case OutputEncoding::Utf8Bom:
    case OutputEncoding::Utf8:
      FFile.Write(line);
      break;
    case OutputEncoding::Ansi:
      FFile.Write(Utf8ToAnsi(line));
      break;
    case OutputEncoding::Ascii: {
      FScratch.clear();
      for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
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
  FFile.Write("\r\n");
}

FileResult FileLineSink::Commit() { return FFile.Commit(); }

void FileLineSink::Discard() { FFile.Discard(); }

}  // namespace lw
