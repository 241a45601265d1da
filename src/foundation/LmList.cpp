/*
 * Holds the out-of-line parts of the persistence helpers: no-op defaults for TLmPersistent, an
 * exact-class check in Assign, the class registry, and the numbered-section test used when saving
 * lists. Registry entries are kept in registration order and searched linearly. Names and section
 * prefixes are compared with the ASCII-only case fold below.
 */
#include "foundation/LmList.h"

namespace lw {
namespace {

// Only A–Z are folded; every other byte, including non-ASCII, compares as it is.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace

void TLmPersistent::SaveToIni(TCustomIniFile&, const std::string&) const {}
void TLmPersistent::LoadFromIni(TCustomIniFile&, const std::string&) {}

void TLmPersistent::Assign(const TLmPersistent& source) {
  // Compares dynamic types, so a subclass passed to its base's Assign throws; an object of the
  // same class passes and nothing is copied.
  if (typeid(source) != typeid(*this))
    throw std::invalid_argument(std::string("Cannot assign a ") + typeid(source).name() +
                                " to a " + typeid(*this).name());
}

void TLmClassRegistry::Register(std::string name, std::type_index type, Factory factory) {
  // A name equal to an existing one, ignoring ASCII case, replaces that entry in place and keeps
  // its position.
  for (Entry& e : FEntries)
    if (EqualsNoCaseAscii(e.name, name)) {
      e = Entry{std::move(name), type, std::move(factory)};
      return;
    }
  FEntries.push_back(Entry{std::move(name), type, std::move(factory)});
}

const TLmClassRegistry::Entry* TLmClassRegistry::Find(std::string_view name) const {
  for (const Entry& e : FEntries)
    if (EqualsNoCaseAscii(e.name, name)) return &e;
  return nullptr;
}

bool TLmClassRegistry::IsRegistered(std::string_view name) const { return Find(name) != nullptr; }

std::unique_ptr<TLmPersistent> TLmClassRegistry::Create(std::string_view name) const {
  const Entry* e = Find(name);
  if (!e) throw EClassNotFound(std::string(name));
  return e->factory();
}

std::unique_ptr<TLmPersistent> TLmClassRegistry::CreateSameClass(
    const TLmPersistent& object) const {
  const std::type_index type(typeid(object));
  // Matches only the exact dynamic class, not a registered base class; without a match the result
  // is null.
  for (const Entry& e : FEntries)
    if (e.type == type) return e.factory();
  return nullptr;
}

std::string TLmClassRegistry::NameOf(const TLmPersistent& object) const {
  const std::type_index type(typeid(object));
  for (const Entry& e : FEntries)
    if (e.type == type) return e.name;
  return {};
}

namespace detail {

bool IsNumberedSection(std::string_view name, std::string_view prefix) {
  // The size check guarantees at least one character after the prefix, so rest[0] is valid. With
  // prefix "Folder": "Folder12" and "folder-3" pass, while "Folder", "Folder+" and "Folder1a"
  // fail.
  if (name.size() <= prefix.size() || !EqualsNoCaseAscii(name.substr(0, prefix.size()), prefix))
    return false;
  std::string_view rest = name.substr(prefix.size());
  if (rest[0] == '+' || rest[0] == '-') rest.remove_prefix(1);
  if (rest.empty()) return false;
  for (const char c : rest)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace detail
}  // namespace lw
