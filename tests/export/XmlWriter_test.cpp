// The XML data packet: escaping, the whole packet byte for byte, and XML parsers reading the
// written file back to the values that were exported.
#include "export/XmlWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>

#include "ExportFixture.h"
#include "export/Escape.h"
#include "export/MarkupWriters.h"
#include "platform/Process.h"
#include "support/Tools.h"

namespace lw::test {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Markup characters become entities, but ' stays bare, and each code above 127 becomes a decimal
// reference, so the output is 7-bit. CR and LF stay bare in text, but an attribute gets references
// for them, since a parser turns a bare break in an attribute into a space. Tab is referenced.
// Other control characters, U+FFFE and broken UTF-8 such as "\xC3(" become &#65533;, and the byte
// after the break is kept.
TEST(XmlEscapeTest, SevenBitTextAndReferences) {
  struct Case {
    std::string text;
    bool attribute;
    std::string expected;
  } cases[] = {
      {"a<b>&\"c\"'", false, "a&lt;b&gt;&amp;&quot;c&quot;'"},
      {"Müller ÿ € 😀", false, "M&#252;ller &#255; &#8364; &#128512;"},
      {"x\r\ny", false, "x\r\ny"},
      {"x\r\ny\nz\r", true, "x&#13;&#10;y&#10;z&#13;"},
      {"tab\t~\x7F", false, "tab&#9;~\x7F"},
      // Characters XML cannot carry at all become the replacement character.
      {"bell\x07 nul-free \x1F", false, "bell&#65533; nul-free &#65533;"},
      {"bad\xC3(", false, "bad&#65533;("},
      {"\xEF\xBF\xBE", false, "&#65533;"},  // U+FFFE
  };
  for (const auto& c : cases) EXPECT_EQ(ToXML(c.text, c.attribute), c.expected) << c.text;
}

class XmlExport : public ExportFixture {
 protected:
  XmlExport() {
    services.WriterFactory = [](TExpFormat format, const TExportSettings& s, TExportAssi& a) {
      return MakeMarkupWriter(format, s, a);
    };
  }
};

// Field names take the IdPrefix, currency is r8 with SubType money, float is r8, and an empty
// caption falls back to the field name. Values go out as their display text, so "1,50" stays as it
// is, and a CR LF in a value becomes references.
TEST_F(XmlExport, DataPacketWithMetadataAndRows) {
  AddField("Name", "Name <1>", 10).IdPrefix = "F";
  AddField("Date", "Datum", 10, ctDate);
  AddField("Price", "Preis €", 8, ctCurrency);
  AddField("Ratio", "Anteil", 8, ctFloat);
  AddField("Flag", "Gültig", 4, ctBool);  // a value list makes it text
  AddField("Time", "Zeit", 8, ctTime);
  AddField("Size", "", 8, ctInteger);
  listing.Rows = {Data({"Müller & \"Söhne\"", "01.02.2024", "1,50", "0,5", "Ja", "12:00:00", "7"}),
                  Group({"/daten"}),  // never asked for: an empty record, not written
                  Data({"zwei\r\nZeilen", "", "", "", "", "", ""})};
  listing.Footer = "not asked for";
  EXPECT_EQ(ExportToFile(efXML, "data.xml"),
            kBom +
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                "<DATAPACKET Version=\"2.0\">\r\n<METADATA>\r\n<FIELDS>\r\n"
                "<FIELD FieldName=\"F.Name\" DisplayLabel=\"Name &lt;1&gt;\" "
                "FieldType=\"string\" FieldClass=\"TField\"/>\r\n"
                "<FIELD FieldName=\"Date\" DisplayLabel=\"Datum\" FieldType=\"date\" "
                "FieldClass=\"TField\"/>\r\n"
                "<FIELD FieldName=\"Price\" DisplayLabel=\"Preis &#8364;\" FieldType=\"r8\" "
                "SubType=\"money\" FieldClass=\"TField\"/>\r\n"
                "<FIELD FieldName=\"Ratio\" DisplayLabel=\"Anteil\" FieldType=\"r8\" "
                "FieldClass=\"TField\"/>\r\n"
                "<FIELD FieldName=\"Flag\" DisplayLabel=\"G&#252;ltig\" FieldType=\"string\" "
                "FieldClass=\"TField\"/>\r\n"
                "<FIELD FieldName=\"Time\" DisplayLabel=\"Zeit\" FieldType=\"time\" "
                "FieldClass=\"TField\"/>\r\n"
                "<FIELD FieldName=\"Size\" DisplayLabel=\"Size\" FieldType=\"string\" "
                "FieldClass=\"TField\"/>\r\n"
                "</FIELDS>\r\n</METADATA>\r\n<ROWDATA>\r\n"
                "<ROW F.Name=\"M&#252;ller &amp; &quot;S&#246;hne&quot;\" Date=\"01.02.2024\" "
                "Price=\"1,50\" Ratio=\"0,5\" Flag=\"Ja\" Time=\"12:00:00\" Size=\"7\"/>\r\n"
                "<ROW F.Name=\"zwei&#13;&#10;Zeilen\" Date=\"\" Price=\"\" Ratio=\"\" Flag=\"\" "
                "Time=\"\" Size=\"\"/>\r\n"
                "</ROWDATA>\r\n</DATAPACKET>\r\n");
  EXPECT_TRUE(result.Exported);
  // No log entry may start with "group": rfind at position 0 matches only a prefix, so this shows
  // the run never asked for group texts.
  for (const std::string& entry : listing.Log) EXPECT_NE(entry.rfind("group", 0), 0u) << entry;
}

TEST_F(XmlExport, EmptyListingIsStillAWholePacket) {
  AddField("Name", "Name", 10);
  // With no records the packet is still whole, with metadata for each field and an empty ROWDATA.
  EXPECT_EQ(ExportToFile(efXML, "empty.xml"),
            kBom +
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                "<DATAPACKET Version=\"2.0\">\r\n<METADATA>\r\n<FIELDS>\r\n"
                "<FIELD FieldName=\"Name\" DisplayLabel=\"Name\" FieldType=\"string\" "
                "FieldClass=\"TField\"/>\r\n"
                "</FIELDS>\r\n</METADATA>\r\n<ROWDATA>\r\n</ROWDATA>\r\n</DATAPACKET>\r\n");
}

/// Whatever the file names hold, the file is well-formed and parsers read the values back.
TEST_F(XmlExport, ParsersReadBackTheExportedValues) {
  AddField("Name", "Name \"<&>\"\r\nx", 10);
  AddField("Note", "Notiz", 10);
  const std::vector<std::pair<std::string, std::string>> values = {
      {"a\"/><evil x=\"", "two\r\nlines\nand LF"},
      {"€ 😀 ü", "  blanks  \ttab"},
      {"ctl\x01\x1B", "bad\xFF" "byte"},
  };
  // Values with a quote and a tag, line breaks, runs of blanks and a tab, control characters and a
  // byte that is not UTF-8 each become one record.
  for (const auto& [name, note] : values) listing.Rows.push_back(Data({name, note}));
  ExportToFile(efXML, "check.xml");
  ASSERT_TRUE(result.Exported);

  // When present, xmllint must find the file well-formed and print nothing on its error output;
  // when it is absent, it is reported and the pugixml check below still runs.
  if (const std::string xmllint = FindExecutable("xmllint"); xmllint.empty()) {
    test::ReportMissingTool("xmllint", "libxml2-utils");
  } else {
    ProcessOptions options;
    options.Timeout = std::chrono::seconds(60);
    const ProcessResult run = RunProcess(xmllint, {"--noout", dir / "check.xml"}, options);
    EXPECT_TRUE(run.Succeeded()) << run.Output << run.ErrorOutput;
    EXPECT_EQ(run.ErrorOutput, "");
  }

  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file((dir / "check.xml").c_str());
  ASSERT_TRUE(parsed) << parsed.description();
  // The caption with quotes, markup characters and CR LF must read back unchanged, which relies on
  // the attribute carrying the breaks as references.
  EXPECT_STREQ(doc.select_node("//FIELD[1]").node().attribute("DisplayLabel").value(),
               "Name \"<&>\"\r\nx");
  const pugi::xpath_node_set rows = doc.select_nodes("//ROW");
  ASSERT_EQ(rows.size(), values.size());
  const std::string replaced = "\xEF\xBF\xBD";  // what XML cannot carry
  // The first two records read back exactly, while in the third each control character and the bad
  // byte becomes U+FFFD.
  const std::vector<std::pair<std::string, std::string>> expected = {
      values[0], values[1], {"ctl" + replaced + replaced, "bad" + replaced + "byte"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const pugi::xml_node row = rows[i].node();
    EXPECT_EQ(row.attribute("Name").value(), expected[i].first) << i;
    EXPECT_EQ(row.attribute("Note").value(), expected[i].second) << i;
  }
}

}  // namespace
}  // namespace lw::test
