/*
 * Writes and reads parameters and answers as a plain sequence of values. A number is its 8 bytes
 * as they lie in memory, a double is its bit pattern, and a text is its length followed by its
 * bytes. There are no tags, so a decoder must make exactly the calls the encoder made, in the same
 * order. WireReader remembers the first failed read in FOk, and AtEnd is how a caller checks the
 * whole message at once.
 */
#pragma once
// The wire format of the reader workers' parameters and answers: numbers as 8 bytes, texts
// with their length in front. A reader checks every length against what is left.

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lw::wire {

class WireWriter {
 public:
  void Int(std::int64_t value) {
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    FOut.append(bytes, 8);
  }
  void Real(double value) {
    std::int64_t bits;
    std::memcpy(&bits, &value, 8);
    Int(bits);
  }
  void Text(std::string_view text) {
    Int(static_cast<std::int64_t>(text.size()));
    FOut.append(text);
  }
  // Moves the buffer out, so call it once, when the last value has been written.
  std::string Take() { return std::move(FOut); }

 private:
  std::string FOut;
};

class WireReader {
 public:
  explicit WireReader(std::string_view data) : FData(data) {}
  bool Int(std::int64_t& value) {
    // FPos never passes FData.size(), so this subtraction cannot wrap, and unlike FPos + 8 it
    // cannot overflow.
    if (FData.size() - FPos < 8) return Fail();
    std::memcpy(&value, FData.data() + FPos, 8);
    FPos += 8;
    return true;
  }
  bool Int32(std::int32_t& value) {
    std::int64_t v;
    // A value that does not fit, such as 2147483648, fails like short data and clears FOk.
    if (!Int(v) || v < INT32_MIN || v > INT32_MAX) return Fail();
    value = static_cast<std::int32_t>(v);
    return true;
  }
  bool Real(double& value) {
    std::int64_t bits;
    if (!Int(bits)) return false;
    std::memcpy(&value, &bits, 8);
    return true;
  }
  bool Text(std::string& text) {
    std::int64_t size;
    // The length is rejected when it is negative or larger than what is left. For example, a
    // length of 10 with 6 bytes left fails before anything is copied, and FPos stays where it was.
    if (!Int(size) || size < 0 || static_cast<std::uint64_t>(size) > FData.size() - FPos) return Fail();
    text.assign(FData.substr(FPos, static_cast<std::size_t>(size)));
    FPos += static_cast<std::size_t>(size);
    return true;
  }
  bool Ok() const { return FOk; }
  // A later read may still succeed after a failure, but FOk stays false, so AtEnd is true only
  // when every read succeeded and no byte is left over.
  bool AtEnd() const { return FOk && FPos == FData.size(); }

 private:
  bool Fail() {
    FOk = false;
    return false;
  }
  std::string_view FData;
  std::size_t FPos = 0;
  bool FOk = true;
};

}  // namespace lw::wire
