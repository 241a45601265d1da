#pragma once
// The abstract INI interface every settings reader and writer of the program talks to:
// sections of keys with string values, plus typed operations whose text forms are fixed here
// once for all back ends (see TCustomIniFile's typed members).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DateTime.h"

namespace lw {

/// Raised when a stored date or time does not fit its pattern; the message ends with
/// "Erwartetes Format: " followed by the pattern.
class EDateTimePatternError : public std::runtime_error {
 public:
  EDateTimePatternError(const std::string& message, std::string pattern)
      : std::runtime_error(message), FPattern(std::move(pattern)) {}
  const std::string& Pattern() const { return FPattern; }

 private:
  std::string FPattern;
};

/// Raised by back ends when their file cannot be written (UpdateFile) or an operation is not
/// available on the chosen back end. The message is the system's error text.
class EIniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Parses text with a pattern of the letters Y, M, D, H, N, S and Z (milliseconds), every
/// other pattern character matched literally; a part in square brackets is optional
/// ("DD.MM.YYYY [HH:NN:SS]"). A two-digit year means 2000 plus that number; a year of 0 or
/// less gives the date part zero. Throws EDateTimePatternError when the text does not fit.
TDateTime ParseDateTimePattern(std::string_view text, std::string_view pattern);

/// Text forms of typed INI values, shared by every back end.
std::string FormatIniDate(TDateTime value);      // "YYYY-MM-DD"
std::string FormatIniDateTime(TDateTime value);  // "YYYY-MM-DD HH:NN:SS"
std::string FormatIniTime(TDateTime value);      // "HH:NN:SS"
/// Exactly `decimals` decimals, "," as decimal separator, no grouping (12.5, 2 -> "12,50").
std::string FormatIniFloat(double value, int decimals);
/// Drops every ".", takes "," as the decimal separator; nothing when unreadable.
std::optional<double> ParseIniFloat(std::string_view text);
/// Decimal with optional sign, or hexadecimal with "$" or "0x"; nothing when unreadable or
/// out of range.
std::optional<std::int64_t> ParseIniInteger(std::string_view text);

class TCustomIniFile {
 public:
  explicit TCustomIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  // --- the string core every back end implements (names compare with letter case ignored)
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) = 0;
  virtual void WriteString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
  /// Key names of a section, in file order.
  virtual std::vector<std::string> ReadSection(std::string_view section) = 0;
  /// All section names, in file order (empty sections included).
  virtual std::vector<std::string> ReadSections() = 0;
  /// Lines "name=value" of a section, in file order.
  virtual std::vector<std::string> ReadSectionValues(std::string_view section) = 0;
  virtual void EraseSection(std::string_view section) = 0;
  virtual void DeleteKey(std::string_view section, std::string_view key) = 0;
  /// Writes the content to its file (back ends that keep everything in memory).
  virtual void UpdateFile() = 0;

  // --- typed values, stored as text (integer decimal, Boolean "1"/"0", dates
  // "YYYY-MM-DD", date-times "YYYY-MM-DD HH:NN:SS", times "HH:NN:SS", floating point with a
  // decimal comma, binary data as Base64)
  virtual bool SectionExists(std::string_view section);
  virtual bool ValueExists(std::string_view section, std::string_view key);
  virtual std::int64_t ReadInteger(std::string_view section, std::string_view key,
                                   std::int64_t def);
  virtual void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
  virtual bool ReadBool(std::string_view section, std::string_view key, bool def);
  virtual void WriteBool(std::string_view section, std::string_view key, bool value);
  virtual TDateTime ReadDate(std::string_view section, std::string_view key, TDateTime def);
  virtual void WriteDate(std::string_view section, std::string_view key, TDateTime value);
  virtual TDateTime ReadDateTime(std::string_view section, std::string_view key, TDateTime def);
  virtual void WriteDateTime(std::string_view section, std::string_view key, TDateTime value);
  virtual TDateTime ReadTime(std::string_view section, std::string_view key, TDateTime def);
  virtual void WriteTime(std::string_view section, std::string_view key, TDateTime value);
  virtual double ReadFloat(std::string_view section, std::string_view key, double def);
  virtual void WriteFloat(std::string_view section, std::string_view key, double value);
  /// Decodes the key's Base64 text into data; returns the number of bytes.
  virtual std::size_t ReadBinaryStream(std::string_view section, std::string_view key,
                                       std::vector<std::uint8_t>& data);
  virtual void WriteBinaryStream(std::string_view section, std::string_view key,
                                 const std::vector<std::uint8_t>& data);

  /// Decimals written for floating-point values (default 2: 12.5 is stored as "12,50").
  int FloatPrecision() const { return FFloatPrecision; }
  void SetFloatPrecision(int decimals) { FFloatPrecision = decimals; }

 protected:
  std::string FFileName;
  int FFloatPrecision = 2;
};

}  // namespace lw
