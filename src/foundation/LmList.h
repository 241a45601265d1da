#pragma once
// Persistent objects and the owning list that saves and loads them in numbered INI sections:
// item n of a list lives in the section prefix + n (Folder1, Folder2, ...), numbered from 1
// without gaps. Objects whose class must be recreated as a subclass write a "Class" key; the
// list finds the class in a TLmClassRegistry given by its owner.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/LmIni.h"
#include "foundation/Messages.h"

namespace lw {

class TCustomIniFile;

/// An object that saves and loads its fields as keys of one INI section.
class TLmPersistent {
 public:
  TLmPersistent() = default;
  TLmPersistent(const TLmPersistent&) = default;
  TLmPersistent& operator=(const TLmPersistent&) = default;
  virtual ~TLmPersistent() = default;

  /// Writes the fields as keys of `section` (the full section name). The base writes nothing.
  virtual void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  /// Reads the fields from `section`. The base reads nothing.
  virtual void LoadFromIni(TCustomIniFile& ini, const std::string& section);
  /// Copies the state of `source`. The base accepts only an object of exactly its own class
  /// (and copies nothing, as it has no fields); anything else throws std::invalid_argument
  /// ("Cannot assign ..."). Subclasses copy their fields and call the base for the rest.
  virtual void Assign(const TLmPersistent& source);
};

/// Raised when an INI section names a class that was never registered.
class EClassNotFound : public std::runtime_error {
 public:
  explicit EClassNotFound(const std::string& className)
      : std::runtime_error("Call RegisterClass(" + className + ") first!"),
        FClassName(className) {}
  const std::string& ClassName() const { return FClassName; }

 private:
  std::string FClassName;
};

/// Class names and factories of the persistent classes that can appear in a "Class" key.
/// Owners of lists of mixed classes build one and hand it to their lists. Names compare with
/// ASCII letter case ignored.
class TLmClassRegistry {
 public:
  using Factory = std::function<std::unique_ptr<TLmPersistent>()>;

  /// Registers class C (default-constructible) under `name`; a second registration of the
  /// same name replaces the first.
  template <class C>
  void Register(std::string name) {
    static_assert(std::is_base_of_v<TLmPersistent, C>, "C must derive from TLmPersistent");
    Register(std::move(name), std::type_index(typeid(C)),
             [] { return std::unique_ptr<TLmPersistent>(new C()); });
  }
  void Register(std::string name, std::type_index type, Factory factory);

  bool IsRegistered(std::string_view name) const;
  /// A new object of the registered class; throws EClassNotFound for an unknown name.
  std::unique_ptr<TLmPersistent> Create(std::string_view name) const;
  /// A new object of the class of `object` when that class is registered, else nothing.
  std::unique_ptr<TLmPersistent> CreateSameClass(const TLmPersistent& object) const;
  /// The registered name of the class of `object`, empty when it is not registered.
  std::string NameOf(const TLmPersistent& object) const;

 private:
  struct Entry {
    std::string name;
    std::type_index type;
    Factory factory;
  };
  const Entry* Find(std::string_view name) const;
  std::vector<Entry> FEntries;
};

namespace detail {
/// True when `name` is `prefix` (ASCII letter case ignored) followed by an integer number
/// (optional sign, at least one digit, nothing else).
bool IsNumberedSection(std::string_view name, std::string_view prefix);
}  // namespace detail

/// A list of T (a TLmPersistent descendant) that owns its items when created with
/// ownsObjects = true, and saves and loads them in numbered INI sections.
template <class T>
class TLmObjectList {
  static_assert(std::is_base_of_v<TLmPersistent, T>, "T must derive from TLmPersistent");

 public:
  using ItemEvent = std::function<void(T& item)>;
  /// Asked for every item before it is saved; setting `save` to false skips the item.
  using SaveItemEvent = std::function<void(int itemIndex, bool& save)>;

  explicit TLmObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
  TLmObjectList(const TLmObjectList&) = delete;
  TLmObjectList& operator=(const TLmObjectList&) = delete;
  /// Frees the items (when owning) while holding the lock.
  virtual ~TLmObjectList() {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FreeAll();
  }

  // --- events and properties
  /// Called for every item the list creates itself (CreateItem, loading, Assign).
  ItemEvent OnCreateItem;
  /// Called after an item has loaded itself from its section.
  ItemEvent OnAfterLoadItem;
  SaveItemEvent OnSaveItemToIni;

  /// The INI file used by the file-name overloads when they are given an empty name.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }
  /// When set, LockList/UnlockList take a re-entrant lock (off by default).
  bool LockEnabled() const { return FLockEnabled; }
  void SetLockEnabled(bool enabled) { FLockEnabled = enabled; }
  bool OwnsObjects() const { return FOwnsObjects; }
  /// The classes that "Class" keys may name; none set: only T can be loaded.
  const TLmClassRegistry* ClassRegistry() const { return FRegistry; }
  void SetClassRegistry(const TLmClassRegistry* registry) { FRegistry = registry; }

  // --- list operations
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  T* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  T* operator[](int index) const { return Items(index); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  /// Appends an item (the list takes it over when owning); returns its index.
  int Add(std::unique_ptr<T> item) {
    FItems.push_back(item.release());
    return Count() - 1;
  }
  /// Appends an item given as a plain pointer; the list owns it when owning.
  int Add(T* item) { return Add(std::unique_ptr<T>(item)); }
  void Insert(int index, std::unique_ptr<T> item) {
    CheckIndex(index, true);
    FItems.insert(FItems.begin() + index, item.release());
  }
  /// Removes the item at `index` and frees it when owning.
  void Delete(int index) {
    CheckIndex(index, false);
    T* item = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    if (FOwnsObjects) delete item;
  }
  /// Removes the item without freeing it; the caller takes it over.
  T* Extract(int index) {
    CheckIndex(index, false);
    T* item = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    return item;
  }
  /// Removes (and frees when owning) the first occurrence of `item`; returns its former
  /// index or -1.
  int Remove(const T* item) {
    const int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
  }
  int IndexOf(const T* item) const {
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
  }
  void Exchange(int a, int b) {
    CheckIndex(a, false);
    CheckIndex(b, false);
    std::swap(FItems[static_cast<std::size_t>(a)], FItems[static_cast<std::size_t>(b)]);
  }
  void Move(int from, int to) {
    CheckIndex(from, false);
    CheckIndex(to, false);
    T* item = FItems[static_cast<std::size_t>(from)];
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, item);
  }
  /// Sorts with a "less" predicate on items (not stable).
  template <class Less>
  void Sort(Less less) {
    std::sort(FItems.begin(), FItems.end(), [&](const T* a, const T* b) { return less(*a, *b); });
  }
  /// Removes all items, freeing them when owning.
  void Clear() { FreeAll(); }

  // --- creation
  /// A new T from its parameterless constructor, passed to OnCreateItem, not added.
  std::unique_ptr<T> CreateItem() {
    std::unique_ptr<T> item = NewDefaultItem();
    if (OnCreateItem) OnCreateItem(*item);
    return item;
  }
  /// A new object of the registered class `className`, passed to OnCreateItem, not added.
  /// Throws EClassNotFound when the name is not registered (or no registry is set), and
  /// std::invalid_argument when the class is no T.
  std::unique_ptr<T> CreateItem(std::string_view className) {
    std::unique_ptr<T> item = NewItemOfClass(className);
    if (OnCreateItem) OnCreateItem(*item);
    return item;
  }

  // --- persistence
  /// Appends the items of the sections prefix1, prefix2, ... up to the first missing number
  /// (a section without keys counts as missing). A section with a "Class" key creates that
  /// registered class, else a T. True when at least one section was found. Throws
  /// EClassNotFound for an unregistered class name; the items loaded before it stay.
  bool AddFromIni(TCustomIniFile& ini, std::string_view sectionPrefix) {
    bool found = false;
    for (long long n = 1;; ++n) {
      const std::string section = std::string(sectionPrefix) + std::to_string(n);
      if (!ini.SectionExists(section)) break;
      found = true;
      const std::string className = ini.ReadString(section, "Class", "");
      std::unique_ptr<T> item = className.empty() ? NewDefaultItem() : NewItemOfClass(className);
      if (OnCreateItem) OnCreateItem(*item);
      T* raw = item.get();
      Add(std::move(item));
      raw->LoadFromIni(ini, section);
      if (OnAfterLoadItem) OnAfterLoadItem(*raw);
    }
    return found;
  }
  /// Clears the list, then AddFromIni.
  virtual void LoadFromIni(TCustomIniFile& ini, std::string_view sectionPrefix) {
    Clear();
    AddFromIni(ini, sectionPrefix);
  }
  /// Opens `iniFileName` (empty: FileName()) in `format`, loads, and closes it again.
  virtual void LoadFromIni(const std::string& iniFileName, std::string_view sectionPrefix,
                           TLmIniFormat format = sifUnicode, IMessages* messages = nullptr) {
    TLmIni ini(iniFileName.empty() ? FFileName : iniFileName, format, messages);
    LoadFromIni(ini, sectionPrefix);
  }
  /// Erases every section prefix + integer (other sections sharing the prefix stay), then
  /// writes the items not skipped by OnSaveItemToIni to prefix1, prefix2, ... without gaps.
  virtual void SaveToIni(TCustomIniFile& ini, std::string_view sectionPrefix) const {
    const std::vector<std::string> sections = ini.ReadSections();
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
      if (detail::IsNumberedSection(*it, sectionPrefix)) ini.EraseSection(*it);
    int counter = 0;
    for (int i = 0; i < Count(); ++i) {
      bool save = true;
      if (OnSaveItemToIni) OnSaveItemToIni(i, save);
      if (!save) continue;
      ++counter;
      FItems[static_cast<std::size_t>(i)]->SaveToIni(
          ini, std::string(sectionPrefix) + std::to_string(counter));
    }
  }
  /// Opens `iniFileName` (empty: FileName()) in `format`, saves, and closes it (which writes
  /// the file when something changed).
  virtual void SaveToIni(const std::string& iniFileName, std::string_view sectionPrefix,
                         TLmIniFormat format = sifUnicode, IMessages* messages = nullptr) const {
    TLmIni ini(iniFileName.empty() ? FFileName : iniFileName, format, messages);
    SaveToIni(ini, sectionPrefix);
  }

  /// Replaces the content by copies of the items of `source` (each of its own class), and
  /// takes over its FileName and OnCreateItem.
  virtual void Assign(const TLmObjectList& source) {
    if (&source == this) return;
    Clear();
    FFileName = source.FFileName;
    OnCreateItem = source.OnCreateItem;
    for (const T* from : source.FItems) {
      std::unique_ptr<T> item = NewItemLike(*from, source.FRegistry);
      if (OnCreateItem) OnCreateItem(*item);
      item->Assign(*from);
      Add(std::move(item));
    }
  }

  // --- locking
  /// Enters the re-entrant lock when LockEnabled is set, otherwise does nothing.
  void LockList() const {
    if (FLockEnabled) FLock.lock();
  }
  void UnlockList() const {
    if (FLockEnabled) FLock.unlock();
  }
  /// Holds LockList for a scope.
  class Guard {
   public:
    explicit Guard(const TLmObjectList& list) : FList(list), FLocked(list.FLockEnabled) {
      if (FLocked) FList.FLock.lock();
    }
    ~Guard() {
      if (FLocked) FList.FLock.unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    const TLmObjectList& FList;
    bool FLocked;
  };

 protected:
  std::vector<T*> FItems;

 private:
  void CheckIndex(int index, bool allowEnd) const {
    const int limit = allowEnd ? Count() : Count() - 1;
    if (index < 0 || index > limit)
      throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  void FreeAll() {
    std::vector<T*> items;
    items.swap(FItems);
    if (FOwnsObjects)
      for (T* item : items) delete item;
  }
  static std::unique_ptr<T> NewDefaultItem() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      return std::make_unique<T>();
    } else {
      throw std::logic_error("The list's item class cannot be created without a class name");
    }
  }
  static std::unique_ptr<T> Downcast(std::unique_ptr<TLmPersistent> object,
                                     std::string_view className) {
    T* item = dynamic_cast<T*>(object.get());
    if (!item)
      throw std::invalid_argument("Class " + std::string(className) +
                                  " does not fit the list's item class");
    object.release();
    return std::unique_ptr<T>(item);
  }
  std::unique_ptr<T> NewItemOfClass(std::string_view className) const {
    if (!FRegistry) throw EClassNotFound(std::string(className));
    return Downcast(FRegistry->Create(className), className);
  }
  std::unique_ptr<T> NewItemLike(const T& from, const TLmClassRegistry* sourceRegistry) const {
    if (typeid(from) == typeid(T)) return NewDefaultItem();
    for (const TLmClassRegistry* registry : {FRegistry, sourceRegistry})
      if (registry)
        if (auto object = registry->CreateSameClass(from))
          return Downcast(std::move(object), typeid(from).name());
    throw EClassNotFound(typeid(from).name());
  }

  bool FOwnsObjects = true;
  std::string FFileName;
  bool FLockEnabled = false;
  mutable std::recursive_mutex FLock;
  const TLmClassRegistry* FRegistry = nullptr;
};

}  // namespace lw
