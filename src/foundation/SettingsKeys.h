#pragma once
// Settings keys declared once. A settings object lists its keys, in the order they stand in
// the file, in one member template over a key visitor:
//
//   template <class Self, class Keys>
//   static void DeclareKeys(Self& self, Keys& keys) {
//     keys.Int("gbDirSelWidth", self.GbDirSelWidth, 240, 240);   // name, member, default, bounds
//     keys.Bool("EscExit", self.EscExit, true);
//   }
//
// Loading, saving and the defaults are that one list walked by three visitors: IniKeyReader
// (a missing key, or a value that does not fit its form, gives the default), IniKeyWriter, and
// KeyDefaults (every member set to its default, used by the constructors). `Self` is the
// object or the const object, so the same list serves reading and writing.
//
// A key's form says how its value is stored; besides Bool, Int and String any form with
//   T Read(TCustomIniFile&, std::string_view section, std::string_view key, const T& def)
//   void Write(TCustomIniFile&, std::string_view section, std::string_view key, const T&)
// can be passed to Key (enumerations by identifier, escaped texts, colours, fonts, dates). A
// form whose Read takes a fifth argument, the member's value before reading, is given it: for
// a stored value that means "keep what is there" (a format the list no longer offers).
//
// A key's default is what reading gives when the key is missing. Objects loaded over their
// current state (a field whose stored choices apply only where a key is given) read with
// IniKeyReader::Missing::KeepsValue instead: a missing key keeps the member as it is.

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/Base64.h"
#include "foundation/IniFile.h"

namespace lw {

/// "1" / "0"; any other stored text reads as false, a missing key as the default.
struct BoolForm {
  bool Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
            bool def) const {
    return ini.ReadBool(section, key, def);
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             bool value) const {
    ini.WriteBool(section, key, value);
  }
};

/// What an integer outside its bounds reads as.
enum class OutOfRange { Default, Clamp };

/// A decimal integer with bounds; a value outside them reads as the default or, with
/// OutOfRange::Clamp, as the nearest bound.
template <class I>
struct IntForm {
  std::int64_t Min = std::numeric_limits<I>::min();
  std::int64_t Max = std::numeric_limits<I>::max();
  OutOfRange Fit = OutOfRange::Default;

  I Read(TCustomIniFile& ini, std::string_view section, std::string_view key, I def) const {
    const std::int64_t value = ini.ReadInteger(section, key, def);
    if (value < Min) return Fit == OutOfRange::Clamp ? static_cast<I>(Min) : def;
    if (value > Max) return Fit == OutOfRange::Clamp ? static_cast<I>(Max) : def;
    return static_cast<I>(value);
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             I value) const {
    ini.WriteInteger(section, key, static_cast<std::int64_t>(value));
  }
};

/// An enumeration stored as its ordinal 0 .. Count-1; any other number reads as the default.
template <class E>
struct OrdinalForm {
  int Count = 0;

  E Read(TCustomIniFile& ini, std::string_view section, std::string_view key, E def) const {
    const std::int64_t value = ini.ReadInteger(section, key, static_cast<std::int64_t>(def));
    return value >= 0 && value < Count ? static_cast<E>(value) : def;
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             E value) const {
    ini.WriteInteger(section, key, static_cast<std::int64_t>(value));
  }
};

/// Text as it stands.
struct StringForm {
  std::string Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const std::string& def) const {
    return ini.ReadString(section, key, def);
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             const std::string& value) const {
    ini.WriteString(section, key, value);
  }
};

/// An enumeration stored by its identifier. `FromText` gives its second argument for a text
/// that names no value (and for a missing key, read as the empty text).
template <class E>
struct IdentifierForm {
  const char* (*ToText)(E) = nullptr;
  E (*FromText)(std::string_view, E) = nullptr;

  E Read(TCustomIniFile& ini, std::string_view section, std::string_view key, E def) const {
    return FromText(ini.ReadString(section, key, ""), def);
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             E value) const {
    ini.WriteString(section, key, ToText(value));
  }
};

/// Any bytes (blanks at the ends, line breaks) as Base64; a missing key or text that is no
/// Base64 reads as the default.
struct Base64TextForm {
  std::string Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const std::string& def) const {
    if (!ini.ValueExists(section, key)) return def;
    const auto bytes = Base64Decode(ini.ReadString(section, key, ""));
    return bytes ? std::string(bytes->begin(), bytes->end()) : def;
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             const std::string& value) const {
    ini.WriteString(section, key, Base64Encode(value));
  }
};

/// Text as it stands; an empty stored text reads as the default.
struct NonEmptyStringForm {
  std::string Read(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   const std::string& def) const {
    std::string value = ini.ReadString(section, key, "");
    return value.empty() ? def : value;
  }
  void Write(TCustomIniFile& ini, std::string_view section, std::string_view key,
             const std::string& value) const {
    ini.WriteString(section, key, value);
  }
};

namespace detail {
template <class Form, class T>
concept ReadsOverValue = requires(const Form& form, TCustomIniFile& ini, const T& value) {
  { form.Read(ini, std::string_view(), std::string_view(), value, value) };
};
}  // namespace detail

/// The short forms every visitor offers; `Derived` supplies Key and InSection.
template <class Derived>
class KeyVisitor {
 public:
  template <class V>
  void Bool(std::string_view name, V& value, bool def) {
    static_assert(std::is_same_v<std::remove_const_t<V>, bool>);
    Self().Key(name, value, def, BoolForm{});
  }
  /// An integer member of any width; `min`/`max` default to the member type's range.
  template <class V>
  void Int(std::string_view name, V& value, std::remove_const_t<V> def,
           std::int64_t min = std::numeric_limits<std::remove_const_t<V>>::min(),
           std::int64_t max = std::numeric_limits<std::remove_const_t<V>>::max(),
           OutOfRange fit = OutOfRange::Default) {
    using I = std::remove_const_t<V>;
    static_assert(std::is_integral_v<I> && !std::is_same_v<I, bool>);
    Self().Key(name, value, def, IntForm<I>{min, max, fit});
  }
  template <class V>
  void String(std::string_view name, V& value, std::string_view def) {
    static_assert(std::is_same_v<std::remove_const_t<V>, std::string>);
    Self().Key(name, value, std::string(def), StringForm{});
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

/// A visitor that walks the keys of an ini file section by section.
template <class Derived>
class SectionKeyVisitor : public KeyVisitor<Derived> {
 public:
  explicit SectionKeyVisitor(std::string section) : FSection(std::move(section)) {}
  /// The keys declared in `declare` live in `section` (for example "Settings" whatever
  /// section the rest goes to).
  template <class F>
  void InSection(std::string section, F&& declare) {
    std::swap(section, FSection);
    declare();
    std::swap(section, FSection);
  }
  const std::string& Section() const { return FSection; }

 protected:
  std::string FSection;
};

/// Reads every declared key from its section. Settings files come from outside: a value that
/// does not fit its form (a date that is none) keeps the default.
class IniKeyReader : public SectionKeyVisitor<IniKeyReader> {
 public:
  /// What a missing key (or one whose value does not fit) gives.
  enum class Missing { GivesDefault, KeepsValue };

  IniKeyReader(TCustomIniFile& ini, std::string section, Missing missing = Missing::GivesDefault)
      : SectionKeyVisitor(std::move(section)), FIni(ini), FMissing(missing) {}

  template <class T, class D, class Form>
  void Key(std::string_view name, T& value, const D& def, const Form& form) {
    static_assert(!std::is_const_v<T>, "keys are read into a modifiable object");
    T fallback = FMissing == Missing::KeepsValue ? T(value) : T(def);
    try {
      if constexpr (detail::ReadsOverValue<Form, T>)
        value = form.Read(FIni, FSection, name, fallback, value);
      else
        value = form.Read(FIni, FSection, name, fallback);
    } catch (const std::exception&) {
      value = std::move(fallback);
    }
  }
 private:
  TCustomIniFile& FIni;
  Missing FMissing;
};

/// Writes every declared key into its section, in the order of the declaration.
class IniKeyWriter : public SectionKeyVisitor<IniKeyWriter> {
 public:
  IniKeyWriter(TCustomIniFile& ini, std::string section)
      : SectionKeyVisitor(std::move(section)), FIni(ini) {}

  template <class T, class D, class Form>
  void Key(std::string_view name, const T& value, const D&, const Form& form) {
    form.Write(FIni, FSection, name, value);
  }

 private:
  TCustomIniFile& FIni;
};

/// Sets every declared member to its default.
class KeyDefaults : public KeyVisitor<KeyDefaults> {
 public:
  template <class T, class D, class Form>
  void Key(std::string_view, T& value, const D& def, const Form&) {
    value = T(def);
  }
  template <class F>
  void InSection(const std::string&, F&& declare) {
    declare();
  }
  /// Defaults belong to no section; sub-sections are named after this empty one.
  const std::string& Section() const { return FSection; }

 private:
  std::string FSection;
};

/// Loads, saves and resets an object through its DeclareKeys.
template <class T>
void LoadKeys(T& object, TCustomIniFile& ini, const std::string& section) {
  IniKeyReader keys(ini, section);
  T::DeclareKeys(object, keys);
}
template <class T>
void SaveKeys(const T& object, TCustomIniFile& ini, const std::string& section) {
  IniKeyWriter keys(ini, section);
  T::DeclareKeys(object, keys);
}
template <class T>
void ResetKeys(T& object) {
  KeyDefaults keys;
  T::DeclareKeys(object, keys);
}

}  // namespace lw
