// The JSON document: typed values, escaping, a path on every record (raw bytes kept in base64
// where they are not UTF-8), and python's JSON reader taking the written file.
#include "export/JsonWriter.h"

#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "export/MarkupWriters.h"
#include "foundation/Base64.h"
#include "support/Tools.h"

namespace lw::test {
namespace {

// The settings are German, so "." groups thousands and "," is the decimal mark. Each case pairs a
// display text and its column type with the exact JSON that AppendJsonValue produces for it.
TEST(JsonValueTest, DisplayTextBecomesTheTypedValue) {
  const FormatSettings fs = FormatSettings::German();
  const struct {
    const char* text;
    TContentType type;
    const char* json;
  } cases[] = {
      {"1.234.567", ctInteger, "1234567"},
      {"-12", ctInteger, "-12"},
      {"007", ctInteger, "\"007\""},  // no leading zeros in JSON: kept as text
      {"1,5", ctFloat, "1.5"},
      {"1.234,25", ctCurrency, "1234.25"},
      {"n. v.", ctInteger, "\"n. v.\""},
      {"", ctInteger, "null"},
      {"01.02.2024", ctDate, "\"2024-02-01\""},
      {"13:05:09", ctTime, "\"13:05:09\""},
      {"24:00:00", ctTime, "\"24:00:00\""},
      {"31.02.2024", ctDate, "\"31.02.2024\""},
      {"29.02.2024 23:59:58", ctDateTime, "\"2024-02-29T23:59:58\""},
      {"kein Datum", ctDate, "\"kein Datum\""},
      {"29.02.2024", ctDateTime, "\"2024-02-29\""},
      {"a\"b\\c\r\n\t\x01", ctString, "\"a\\\"b\\\\c\\r\\n\\t\\u0001\""},
      {"M\xC3\xBCller", ctString, "\"M\xC3\xBCller\""},
      {"bad\xFF", ctString, "\"bad\xEF\xBF\xBD\""},
  };
  // Texts that do not parse as their type stay strings: "007" would be a number with leading
  // zeros, "31.02.2024" is no real date and "n. v." is no number. An empty text becomes null, and
  // a date-time with no time part comes out as a bare ISO date.
  for (const auto& c : cases) {
    std::string out;
    AppendJsonValue(out, c.text, c.type, fs);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

class JsonExport : public ExportFixture {
 protected:
  JsonExport() {
    services.WriterFactory = [](TExpFormat format, const TExportSettings& s, TExportAssi& a) {
      return MakeMarkupWriter(format, s, a);
    };
  }
};

TEST_F(JsonExport, OneObjectPerRecordWithItsPathAndTypedColumns) {
  AddField("FileNameExtReal", "Dateiname", 10);
  AddField("FileSizeBytes", "Größe in Bytes", 10, ctInteger);
  AddField("FileModifyDate", "Geändert Datum", 10, ctDate);
  const std::string rawName = "/daten/caf\xE9.txt";  // Latin-1 byte: not UTF-8
  std::vector<std::string> paths = {"/daten/a.txt", rawName};
  // Only records 0 and 2 are data rows with a path; the group row at 1 gets none, and a record
  // number outside the listing's rows returns false.
  assi.OnGetRecordPath = [&](TExportAssi& a, std::string& path) {
    if (a.RecNo < 0 || a.RecNo >= static_cast<int>(listing.Rows.size())) return false;
    path = a.RecNo == 0 ? paths[0] : a.RecNo == 2 ? paths[1] : "";
    return !path.empty();
  };
  listing.Rows = {Data({"a.txt", "1.234", "01.02.2024"}), Group({"/daten"}),
                  Data({"caf\xE9.txt", "", "29.02.2024"})};
  settings.FieldNamesDisplayType = fndCaption;
  // The second path and name carry a byte that is not UTF-8, so Path shows U+FFFD in its place
  // while PathBase64 holds the raw bytes. "1.234" becomes 1234, and the empty size becomes null.
  const std::string json = ExportToFile(efJSON, "liste.json");
  EXPECT_EQ(json,
            "{\"columns\": [\r\n"
            "  {\"id\": \"FileNameExtReal\", \"caption\": \"Dateiname\", \"type\": \"string\"}\r\n"
            "  ,{\"id\": \"FileSizeBytes\", \"caption\": \"Größe in Bytes\", \"type\": \"integer\"}\r\n"
            "  ,{\"id\": \"FileModifyDate\", \"caption\": \"Geändert Datum\", \"type\": \"date\"}\r\n"
            "], \"records\": [\r\n"
            "  {\"Path\": \"/daten/a.txt\", \"FileNameExtReal\": \"a.txt\", \"FileSizeBytes\": 1234, "
            "\"FileModifyDate\": \"2024-02-01\"}\r\n"
            "  ,{\"Path\": \"/daten/caf\xEF\xBF\xBD.txt\", \"PathBase64\": \"" +
                Base64Encode(std::string_view(rawName)) +
                "\", \"FileNameExtReal\": \"caf\xEF\xBF\xBD.txt\", \"FileSizeBytes\": null, "
                "\"FileModifyDate\": \"2024-02-29\"}\r\n"
                "]}\r\n");

  const std::string python = "/usr/bin/python3";
  LW_REQUIRE_TOOL(HaveProgram(python), "python3 (json.tool)");
  std::string output;
  // Beyond the exact text, the file must parse as JSON: python's json.tool has to exit with status
  // 0, and its output is shown on failure.
  EXPECT_EQ(RunShell(python + " -m json.tool liste.json", dir.Path(), output), 0) << output;
}

}  // namespace
}  // namespace lw::test
