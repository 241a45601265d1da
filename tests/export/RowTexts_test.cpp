// The texts of a record as the run reads them from a host's table: views into the table as
// long as they are valid UTF-8, undecodable bytes replaced wherever they are.
#include "export/RowTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/ExpField.h"

namespace lw {
namespace {

/// One record of texts, field i reading texts[i].
class OneRowTable : public IRecordTable {
 public:
  bool IsTextField(const TExpField&) const override { return true; }
  std::int64_t LineRecordCount() const override { return 1; }
  bool IsValidUtf8Field(const TExpField& field) const override { return field.Index == ValidField; }
  bool RecordTexts(std::int64_t, std::span<TExpField* const> fields,
                   std::span<std::string_view> texts, std::string&) const override {
    for (std::size_t i = 0; i < fields.size(); ++i)
      texts[i] = Texts[static_cast<std::size_t>(fields[i]->Index)];
    return AllValid;
  }
  std::vector<std::string> Texts;
  /// The field the table vouches for, and whether it vouches for the whole record.
  int ValidField = -1;
  bool AllValid = false;
};

TEST(RowTextsTest, ValidTextsAreTheTablesAndOthersAreReplacedWhereverTheByteIs) {
  OneRowTable table;
  TExpField first, second;
  first.Index = 0;
  second.Index = 1;
  TExpField* fields[] = {&first, &second};
  RowTexts reader(table, fields);
  for (std::size_t length = 1; length <= 19; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string bad(length, 'a'), good(length, 'b');
      bad[at] = '\xFF';
      if (at + 2 <= length) good.replace(at, 2, "\xC3\xBC");  // "ü" in place of two bytes
      table.Texts = {bad, good};
      const auto texts = reader.Read(0);
      std::string expected = bad;
      expected.replace(at, 1, "\xEF\xBF\xBD");
      EXPECT_EQ(texts[0], expected) << length << " " << at;
      EXPECT_EQ(texts[1].data(), table.Texts[1].data()) << "valid text is used in place";
      EXPECT_TRUE(reader.AnyText());
    }
  }
  table.Texts = {"", ""};
  reader.Read(0);
  EXPECT_FALSE(reader.AnyText());
}

TEST(RowTextsTest, TextsTheTableVouchesForAreNotLookedAt) {
  // The table knows its own texts: what it vouches for is passed on as it is (so a text that
  // is not UTF-8 shows it is not looked at); the others are still made valid.
  struct Case {
    int validField;
    bool allValid;
    bool firstReplaced, secondReplaced;
  } cases[] = {
      {-1, false, true, true},
      {0, false, false, true},
      {1, false, true, false},
      {-1, true, false, false},
  };
  for (const Case& c : cases) {
    OneRowTable table;
    table.ValidField = c.validField;
    table.AllValid = c.allValid;
    TExpField first, second;
    first.Index = 0;
    second.Index = 1;
    TExpField* fields[] = {&first, &second};
    RowTexts reader(table, fields);
    table.Texts = {"a\xFF", "b\xFE"};
    const auto texts = reader.Read(0);
    EXPECT_EQ(texts[0], c.firstReplaced ? "a\xEF\xBF\xBD" : "a\xFF") << c.validField << c.allValid;
    EXPECT_EQ(texts[1], c.secondReplaced ? "b\xEF\xBF\xBD" : "b\xFE") << c.validField << c.allValid;
  }
}

}  // namespace
}  // namespace lw
