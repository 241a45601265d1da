// Feeds arbitrary bytes to the INI loaders (every encoding and the XML back end) and works
// with what they made of it: reads, writes, typed reads, erasing and writing the text back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "foundation/LmIni.h"
#include "foundation/LmMemIniFile.h"
#include "foundation/TextEncoding.h"

namespace {

void Exercise(lw::TCustomIniFile& ini) {
  const auto sections = ini.ReadSections();
  std::size_t n = 0;
  for (const auto& section : sections) {
    if (++n > 64) break;
    for (const auto& key : ini.ReadSection(section)) {
      ini.ReadString(section, key, "");
      ini.ReadInteger(section, key, 0);
      ini.ReadFloat(section, key, 0);
      ini.ReadBool(section, key, false);
      std::vector<std::uint8_t> data;
      ini.ReadBinaryStream(section, key, data);
      try {
        ini.ReadDateTime(section, key, 0);
      } catch (const lw::EDateTimePatternError&) {
      }
    }
    ini.ReadSectionValues(section);
    ini.SectionExists(section);
  }
  if (!sections.empty()) {
    ini.WriteString(sections.front(), "Added", "value");
    ini.DeleteKey(sections.back(), "Added");
    ini.EraseSection(sections.back());
  }
  ini.WriteFloat("Fuzz", "F", 1.5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The in-memory INI as the loader sees a file: every decoding path.
  for (const auto encoding : {lw::TextEncoding::Ansi, lw::TextEncoding::Utf8,
                              lw::TextEncoding::Utf16LE, lw::TextEncoding::Utf16BE}) {
    lw::TLmMemIniFile ini("", encoding);
    std::string text;
    if (const auto mark = lw::DetectByteOrderMark(bytes))
      text = lw::DecodeText(bytes.substr(mark->length), mark->encoding);
    else
      text = lw::DecodeText(bytes, encoding);
    ini.SetText(text);
    Exercise(ini);
    // What is saved reads back to the same content, and UTF-16 keeps every byte.
    const std::string written = ini.GetText();
    lw::TLmMemIniFile again("", encoding);
    again.SetStrings(ini.GetStrings());
    if (again.GetText() != written) __builtin_trap();
    if (encoding == lw::TextEncoding::Utf16LE || encoding == lw::TextEncoding::Utf16BE) {
      const std::string encoded = lw::EncodeText(written, encoding, true);
      if (lw::DecodeText(std::string_view(encoded).substr(2), encoding) != written)
        __builtin_trap();
    }
  }

  // TLmIni over a stream, INI text and XML.
  for (const auto format : {lw::sifUnicode, lw::sifXML}) {
    lw::TLmIni ini("", format);
    std::istringstream in{std::string(bytes)};
    ini.LoadFromStream(in);
    Exercise(ini);
    std::ostringstream out;
    ini.SaveToStream(out);
  }
  return 0;
}
