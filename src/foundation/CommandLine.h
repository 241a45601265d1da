#pragma once
// Command-line parameters: "Key=Value" words matched without regard to letter case, with one
// optional leading "-" or "/". Parameter 0 is the program; parameters 1..N follow it.

#include <string>
#include <string_view>
#include <vector>

namespace lw {

class TCommandLine {
 public:
  TCommandLine() = default;
  /// The parameters as the process received them (argv[0] is parameter 0).
  TCommandLine(int argc, const char* const* argv);
  explicit TCommandLine(std::vector<std::string> params) : FParams(std::move(params)) {}

  /// Splits a command-line text into words: blanks separate, a double quote groups blanks into
  /// one word and is itself removed; there is no escape character. The first word is
  /// parameter 0.
  static TCommandLine FromText(std::string_view text);

  /// Number of the last parameter (0 when only the program is there).
  int ParamCount() const { return static_cast<int>(FParams.size()) - 1; }
  /// Parameter number i, empty when it does not exist.
  std::string ParamStr(int i) const;

  /// Parameter ParamNr exists, is not empty and, without one leading "-" or "/", equals Param.
  bool HasParam(int paramNr, std::string_view param) const;
  /// Any parameter from 1 on satisfies HasParam.
  bool HasParam(std::string_view param) const;
  /// Parameter ParamNr exists, is not empty and, without one leading "-" or "/", begins with
  /// ParamKey followed by "=".
  bool HasParamKey(int paramNr, std::string_view paramKey) const;
  bool HasParamKey(std::string_view paramKey) const;
  /// The value after the first "=" of the first parameter with that key, Default when none has
  /// it. A value enclosed in double quotes or in single quotes loses them (once).
  std::string ParamValue(std::string_view paramKey, std::string_view def = {}) const;

  const std::vector<std::string>& Params() const { return FParams; }

 private:
  std::vector<std::string> FParams;
};

/// Compares ASCII letters without regard to case (bytes beyond ASCII compare exactly).
bool SameTextAscii(std::string_view a, std::string_view b);

}  // namespace lw
