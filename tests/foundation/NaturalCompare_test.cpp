#include "foundation/NaturalCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace lw {
namespace {

TEST(CaseFoldingTest, LatinGreekCyrillic) {
  EXPECT_TRUE(SameText("Straße", "STRAßE"));
  EXPECT_TRUE(SameText("ÄÖÜ", "äöü"));
  EXPECT_TRUE(SameText("ŁÓDŹ", "łódź"));
  EXPECT_TRUE(SameText("ŠŽČŘŮ", "šžčřů"));
  EXPECT_TRUE(SameText("ΣΟΦΊΑ", "σοφία"));
  EXPECT_TRUE(SameText("МОСКВА Ё", "москва ё"));
  EXPECT_FALSE(SameText("a", "ä"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_TRUE(ContainsText("Bericht-ÜBERSICHT.pdf", "übersicht"));
  EXPECT_TRUE(ContainsText("x", ""));
  EXPECT_FALSE(ContainsText("abc", "abd"));
  EXPECT_EQ(FoldCase("ÀÉÎÕÜ Ÿ"), "àéîõü ÿ");
  // Invalid UTF-8 stays as it is and compares equal only to itself.
  EXPECT_EQ(FoldCase("A\xFF" "B"), "a\xFF" "b");
  EXPECT_TRUE(SameText("\xC3", "\xC3"));
  EXPECT_FALSE(SameText("\xC3", "\xC4"));
}

// Each list is in ascending natural order.
TEST(NaturalCompareTest, OrderedLists) {
  const std::vector<std::vector<std::string>> lists = {
      {"Datei1", "Datei2", "Datei10", "Datei100"},
      {"a", "a1", "a01b", "a1b", "a2", "a10"},
      {"x09", "x9", "x10"},                       // leading zeros decide only ties
      {"abc", "Abd", "ABE"},                      // letter case ignored
      {"Apfel", "Äpfel", "Bär", "Birne", "Zebra"},  // umlauts with their base letter
      {"Strasse", "Straße", "Strassen"},
      {"-Datei", "_Datei", "1Datei", "Datei"},    // punctuation, digits, letters
      {"Ä", "Éa", "Z", "Ω", "Я"},                 // Latin before other scripts
      {"img 2.png", "img 12.png", "img12.png"},
      {"v1.2.3", "v1.2.10", "v1.10.0"},
      {"file99999999999999999999", "file100000000000000000000"},
      {"", " ", "0", "00", "1"},
  };
  for (const auto& list : lists)
    for (std::size_t i = 0; i < list.size(); ++i)
      for (std::size_t j = 0; j < list.size(); ++j) {
        const int expected = i < j ? -1 : (i > j ? 1 : 0);
        EXPECT_EQ(NaturalCompare(list[i], list[j]), expected) << list[i] << " vs " << list[j];
      }
}

TEST(NaturalCompareTest, TotalOrderOnlyEqualForIdenticalTexts) {
  EXPECT_NE(NaturalCompare("abc", "ABC"), 0);
  EXPECT_EQ(NaturalCompare("abc", "ABC"), -NaturalCompare("ABC", "abc"));
  EXPECT_NE(NaturalCompare("a1", "a01"), 0);
  EXPECT_NE(NaturalCompare("\xFF", "\xFE"), 0);
  // A run of digits longer than any integer type.
  const std::string longRun(400, '9');
  EXPECT_LT(NaturalCompare("n" + longRun, "n1" + longRun), 0);
}

// The fast prefix must never contradict the full comparison, and sorting with prefix plus
// comparison must give the same order as the comparison alone.
TEST(NaturalCompareTest, PrefixAgreesWithComparison) {
  std::mt19937 rng(42);
  const std::vector<std::string> pieces = {"a", "A", "b", "ä", "ß", "ss", "0", "1", "9", "00",
                                           "10", " ", "-", "_", ".", "é", "Ω", "ж", "\xFF",
                                           "Datei", "Ordner", "€", "12345678901234567890"};
  std::vector<std::string> texts;
  for (int i = 0; i < 1500; ++i) {
    std::string s;
    const int n = static_cast<int>(rng() % 6);
    for (int k = 0; k < n; ++k) s += pieces[rng() % pieces.size()];
    texts.push_back(s);
  }
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    const std::string& a = texts[i];
    const std::string& b = texts[i + 1];
    const int c = NaturalCompare(a, b);
    EXPECT_EQ(c, -NaturalCompare(b, a)) << a << " / " << b;
    if (NaturalKeyPrefix(a) < NaturalKeyPrefix(b)) {
      EXPECT_LT(c, 0) << a << " / " << b;
    }
    if (NaturalKeyPrefix(a) > NaturalKeyPrefix(b)) {
      EXPECT_GT(c, 0) << a << " / " << b;
    }
    std::string ka, kb;
    AppendNaturalKey(ka, a);
    AppendNaturalKey(kb, b);
    if (ka != kb) {
      EXPECT_EQ(ka < kb, c < 0) << a << " / " << b;
    }
  }
  auto byCompare = texts;
  std::sort(byCompare.begin(), byCompare.end(),
            [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
  for (std::size_t i = 0; i + 1 < byCompare.size(); ++i) {
    EXPECT_LE(NaturalKeyPrefix(byCompare[i]), NaturalKeyPrefix(byCompare[i + 1]));
    // transitivity spot check along the sorted sequence
    EXPECT_LE(NaturalCompare(byCompare[i], byCompare[i + 1]), 0);
  }
}

}  // namespace
}  // namespace lw
