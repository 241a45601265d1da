#include "foundation/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>

namespace lw {
namespace {

FormatSettings& Global() {
  static FormatSettings settings;
  return settings;
}

// Turns an strftime time format ("%H:%M:%S", "%I:%M:%S %p", "%r", "%T") into the program's
// pattern letters; returns an empty text when a directive has no counterpart.
std::string TimePatternFromStrftime(const std::string& fmt) {
  std::string out;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    if (++i >= fmt.size()) return {};
    char c = fmt[i];
    if (c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') {  // modifiers / flags
      if (++i >= fmt.size()) return {};
      c = fmt[i];
    }
    switch (c) {
      case 'H': out += "hh"; break;
      case 'k': out += "h"; break;
      case 'I': out += "hh"; break;
      case 'l': out += "h"; break;
      case 'M': out += "nn"; break;
      case 'S': out += "ss"; break;
      case 'p': case 'P': out += "ampm"; break;
      case 'T': out += "hh:nn:ss"; break;
      case 'R': out += "hh:nn"; break;
      case 'r': out += "hh:nn:ss ampm"; break;
      case '%': out += '%'; break;
      default: return {};
    }
  }
  return out;
}

}  // namespace

FormatSettings MakeFormatSettings(const std::string& decimalPoint,
                                  const std::string& thousandsSep,
                                  const std::string& strftimeTimeFormat) {
  FormatSettings fs;  // German defaults, short date fixed to day.month.year with "."
  const bool usable = !decimalPoint.empty() && !thousandsSep.empty() &&
                      decimalPoint != thousandsSep;
  if (!usable) return fs;  // C/POSIX locale and its kin: German conventions
  fs.DecimalSeparator = decimalPoint;
  fs.ThousandSeparator = thousandsSep;
  const std::string pattern = TimePatternFromStrftime(strftimeTimeFormat);
  if (!pattern.empty()) {
    fs.LongTimeFormat = pattern;
    const auto colon = pattern.rfind(':');
    const auto secs = pattern.find("ss");
    if (colon != std::string::npos && secs == colon + 1)
      fs.ShortTimeFormat = pattern.substr(0, colon) + pattern.substr(secs + 2);
  }
  return fs;
}

FormatSettings SetLocalFormat() {
  // The program follows the locale it was started with; it does not watch for changes.
  std::setlocale(LC_ALL, "");
  const struct lconv* lc = std::localeconv();
  const std::string dec = lc && lc->decimal_point ? lc->decimal_point : "";
  const std::string thou = lc && lc->thousands_sep ? lc->thousands_sep : "";
  const char* tfmt = nl_langinfo(T_FMT);
  FormatSettings fs = MakeFormatSettings(dec, thou, tfmt ? tfmt : "");
  const char* am = nl_langinfo(AM_STR);
  const char* pm = nl_langinfo(PM_STR);
  if (am && *am) fs.TimeAMString = am;
  if (pm && *pm) fs.TimePMString = pm;
  // Number formatting inside the program never goes through the C locale.
  std::setlocale(LC_NUMERIC, "C");
  SetGlobalFormatSettings(fs);
  return fs;
}

const FormatSettings& GlobalFormatSettings() { return Global(); }
void SetGlobalFormatSettings(const FormatSettings& settings) { Global() = settings; }

}  // namespace lw
