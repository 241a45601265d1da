// CSV cells and the comma-text form of stored template lines.
#include "export/Escape.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

// StrToCSV always appends the field separator; it quotes the value only when it holds the field
// separator, the quote character, a CR or an LF, and it doubles each quote character inside.
TEST(EscapeTest, CsvCells) {
  struct Case {
    std::string value, sepField, sepText, expected;
  } cases[] = {
      {"plain", ";", "\"", "plain;"},
      {"", ";", "\"", ";"},
      {"say \"hi\"", ";", "\"", "\"say \"\"hi\"\"\";"},
      {"a;b", ",", "\"", "a;b,"},
      {"a,b", ",", "\"", "\"a,b\","},
      {"cr\rhere", ";", "\"", "\"cr\rhere\";"},
      {"two\r\nlines", ";", "\"", "\"two\r\nlines\";"},
      {"tab\there", "\t", "\"", "\"tab\there\"\t"},
      {"o'clock", ";", "'", "'o''clock';"},
      {"\"\"", ";", "\"", "\"\"\"\"\"\";"},
      {"Straße§x", "§", "\"", "\"Straße§x\"§"},  // multi-byte separator
  };
  // With "," as separator a semicolon needs no quoting, and two quote characters become four
  // inside the surrounding pair, six in all.
  for (const auto& c : cases)
    EXPECT_EQ(StrToCSV(c.value, c.sepField, c.sepText), c.expected) << c.value;

  std::string line = "a;b;";
  // The second call shows that a line without the trailing separator is left alone.
  RemoveTrailingSeparator(line, ";");
  EXPECT_EQ(line, "a;b");
  RemoveTrailingSeparator(line, ";");
  EXPECT_EQ(line, "a;b");
  std::string out;
  // Each CR LF pair, the last one included, becomes the given text.
  ReplaceLineBreaks("a\r\nb\r\n", ", ", out);
  EXPECT_EQ(out, "a, b, ");
}

// QuoteCommaText leaves a line bare unless it is empty, starts with blanks, or holds a comma, a
// double quote or a tab; UnquoteCommaText must undo it exactly.
TEST(EscapeTest, CommaTextRoundTrip) {
  struct Case {
    std::string line, quoted;
  } cases[] = {
      {"<table>", "<table>"},
      {"", "\"\""},
      {"  indented", "\"  indented\""},
      {"a,b", "\"a,b\""},
      {"<meta content=\"x\">", "\"<meta content=\"\"x\"\">\""},
      {"tab\there", "\"tab\there\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteCommaText(c.line), c.quoted);
    EXPECT_EQ(UnquoteCommaText(c.quoted), c.line);
  }
  // A missing closing quote is tolerated: the opening one is dropped and the rest kept.
  EXPECT_EQ(UnquoteCommaText("\"unterminated"), "unterminated");
}

TEST(EscapeTest, CharacterCounts) {
  // Utf8Length counts characters, not bytes: "Größe" has seven bytes but five characters.
  EXPECT_EQ(Utf8Length("Größe"), 5u);
  EXPECT_EQ(Utf8Length("\xE2\x94\x83x"), 2u);
  EXPECT_EQ(Utf8Length("\xFF\xC3"), 2u);  // invalid bytes count one each
  // FirstUtf8Char returns the whole multi-byte first character, and an empty string for empty
  // input.
  EXPECT_EQ(FirstUtf8Char("§;"), "§");
  EXPECT_EQ(FirstUtf8Char(""), "");
}

}  // namespace
}  // namespace lw
