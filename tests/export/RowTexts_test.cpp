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
  void RecordTexts(std::int64_t, std::span<TExpField* const> fields,
                   std::span<std::string_view> texts, std::string&) const override {
    for (std::size_t i = 0; i < fields.size(); ++i)
      texts[i] = Texts[static_cast<std::size_t>(fields[i]->Index)];
  }
  std::vector<std::string> Texts;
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

}  // namespace
}  // namespace lw
