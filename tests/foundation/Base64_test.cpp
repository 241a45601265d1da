/*
 * Checks Base64Encode and Base64Decode against fixed vectors, against malformed text, and by
 * round-tripping byte sequences. Decode gives an empty result on rejection, so each check asserts
 * a value before comparing bytes.
 */
#include "foundation/Base64.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(Base64, KnownVectors) {
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
               {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Base64Encode(std::string_view(c.plain)), c.encoded);
    const auto decoded = Base64Decode(c.encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.plain);
  }
}

TEST(Base64, LenientAndRejectedInput) {
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy")->size(), 6u);  // line breaks skipped
  EXPECT_EQ(Base64Decode("Zm8")->size(), 2u);           // missing padding accepted
  // Rejected are a lone character, a character outside the alphabet, padding at the start or
  // between groups, three padding characters, and a final group of one character.
  for (const char* bad : {"Z", "Zm9v!", "=Zm9", "Zg==Zg==", "Zg===", "Zm9vY"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Base64Decode(bad));
  }
}

TEST(Base64, AllByteValuesRoundTrip) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // Lengths 250 to 256 cover every remainder modulo 3, so each padding case meets the highest byte
  // values.
  for (std::size_t n = 250; n <= 256; ++n) {
    const std::vector<std::uint8_t> part(all.begin(), all.begin() + static_cast<long>(n));
    EXPECT_EQ(Base64Decode(Base64Encode(part)), part);
  }
}

}  // namespace
}  // namespace lw
