/*
 * Tests the owning object list of persistent items. Each item is saved to its own numbered section
 * "<prefix>N" from 1 up, and loading reads sections from 1 up until one is missing or empty. TItem
 * keeps only a name. TSpecialItem also writes a "Class" key, which a class registry maps back to
 * that subclass when loading. The tests cover replacing old sections, the save and create
 * callbacks, deep copies through Assign, saving to a file, the re-entrant lock and non-owning
 * lists.
 */
#include "foundation/LmList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/LmMemIniFile.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Item whose only state is Name, kept under key "Name"; Assign copies it only from another TItem.
class TItem : public TLmPersistent {
 public:
  std::string Name;
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override {
    ini.WriteString(section, "Name", Name);
  }
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override {
    Name = ini.ReadString(section, "Name", "");
  }
  void Assign(const TLmPersistent& source) override {
    if (const auto* item = dynamic_cast<const TItem*>(&source)) Name = item->Name;
  }
};

// The "Class" key lets a list that has a registry recreate this subclass on load. Extra is parsed
// with std::stoi, which throws on text that is not a number.
class TSpecialItem : public TItem {
 public:
  int Extra = 0;
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override {
    TItem::SaveToIni(ini, section);
    ini.WriteString(section, "Class", "TSpecialItem");
    ini.WriteString(section, "Extra", std::to_string(Extra));
  }
  void LoadFromIni(TCustomIniFile& ini, const std::string& section) override {
    TItem::LoadFromIni(ini, section);
    Extra = std::stoi(ini.ReadString(section, "Extra", "0"));
  }
  void Assign(const TLmPersistent& source) override {
    TItem::Assign(source);
    if (const auto* item = dynamic_cast<const TSpecialItem*>(&source)) Extra = item->Extra;
  }
};

void AddItems(TLmObjectList<TItem>& list, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    auto item = std::make_unique<TItem>();
    item->Name = name;
    list.Add(std::move(item));
  }
}

std::vector<std::string> Names(const TLmObjectList<TItem>& list) {
  std::vector<std::string> out;
  for (const TItem* item : list) out.push_back(item->Name);
  return out;
}

// Saving "Col" erases the sections named "Col" plus an integer, in any case and including "Col-6",
// then appends Col1 to Col3. "Col 7", "Col_x" and "Columns" are not numbered sections and stay.
TEST(LmObjectListTest, SavingReplacesOldNumberedSectionsOnly) {
  TLmMemIniFile ini("");
  ini.SetText(
      "[Col1]\nName=old1\n[Col2]\nName=old2\n[Col3]\nName=old3\n[COL4]\nName=old4\n"
      "[Col5]\nName=old5\n[Col-6]\nName=neg\n[Columns]\nWidth=3\n[Col_x]\nKeep=1\n"
      "[Col 7]\nKeep=1\n");
  TLmObjectList<TItem> list;
  AddItems(list, {"A", "B", "C"});
  list.SaveToIni(ini, "Col");
  EXPECT_EQ(ini.ReadSections(),
            (std::vector<std::string>{"Columns", "Col_x", "Col 7", "Col1", "Col2", "Col3"}));
  EXPECT_EQ(ini.ReadString("Col3", "Name", ""), "C");
}

TEST(LmObjectListTest, SkippedItemsLeaveNoGap) {
  TLmMemIniFile ini("");
  TLmObjectList<TItem> list;
  AddItems(list, {"A", "B", "C"});
  // OnSaveItemToIni can skip an item by index. Numbers follow the saved items, so C is written to
  // Folder2 and no Folder3 appears.
  list.OnSaveItemToIni = [](int index, bool& save) { save = index != 1; };
  list.SaveToIni(ini, "Folder");
  EXPECT_EQ(ini.ReadString("Folder1", "Name", ""), "A");
  EXPECT_EQ(ini.ReadString("Folder2", "Name", ""), "C");
  EXPECT_FALSE(ini.SectionExists("Folder3"));
}

// The first case stops at the missing Col3 and the second at the empty Col2, so Col4 and the later
// Col3 are never read. A list starting at Col2 finds nothing, and the prefix matches regardless of
// case. LoadFromIni drops the stale item, and AddFromIni reports whether any section was found.
TEST(LmObjectListTest, LoadingStopsAtFirstMissingOrEmptySection) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
    bool found;
  } cases[] = {
      {"[Col1]\nName=a\n[Col2]\nName=b\n[Col4]\nName=d\n", {"a", "b"}, true},
      {"[Col1]\nName=a\n[Col2]\n[Col3]\nName=c\n", {"a"}, true},
      {"[Col2]\nName=b\n", {}, false},
      {"[col1]\nName=lower\n", {"lower"}, true},
  };
  for (const auto& c : cases) {
    TLmMemIniFile ini("");
    ini.SetText(c.text);
    TLmObjectList<TItem> list;
    AddItems(list, {"stale"});
    list.LoadFromIni(ini, "Col");
    EXPECT_EQ(Names(list), c.names) << c.text;
    TLmObjectList<TItem> other;
    EXPECT_EQ(other.AddFromIni(ini, "Col"), c.found) << c.text;
  }
}

TEST(LmObjectListTest, ClassKeyCreatesRegisteredSubclass) {
  TLmClassRegistry registry;
  registry.Register<TSpecialItem>("TSpecialItem");
  TLmMemIniFile ini("");
  {
    TLmObjectList<TItem> list;
    AddItems(list, {"plain"});
    auto special = std::make_unique<TSpecialItem>();
    special->Name = "special";
    special->Extra = 7;
    list.Add(std::move(special));
    list.SaveToIni(ini, "Item");
  }
  TLmObjectList<TItem> loaded;
  loaded.SetClassRegistry(&registry);
  std::vector<std::string> events;
  // The events show that OnCreateItem runs before an item's keys are read, when the name is still
  // empty; OnAfterLoadItem then sees the loaded name.
  loaded.OnCreateItem = [&](TItem& item) { events.push_back("create:" + item.Name); };
  loaded.OnAfterLoadItem = [&](TItem& item) { events.push_back("loaded:" + item.Name); };
  loaded.LoadFromIni(ini, "Item");
  ASSERT_EQ(loaded.Count(), 2);
  const auto* special = dynamic_cast<const TSpecialItem*>(loaded[1]);
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->Extra, 7);
  EXPECT_EQ(events, (std::vector<std::string>{"create:", "loaded:plain", "create:",
                                              "loaded:special"}));

  // An unknown class name stops loading with the registration hint; earlier items stay.
  ini.WriteString("Item2", "Class", "TUnknownItem");
  TLmObjectList<TItem> failing;
  failing.SetClassRegistry(&registry);
  try {
    failing.LoadFromIni(ini, "Item");
    FAIL() << "no exception";
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Call RegisterClass(TUnknownItem) first!");
  }
  EXPECT_EQ(Names(failing), std::vector<std::string>{"plain"});
  // Without a registry every class name is unknown.
  TLmObjectList<TItem> noRegistry;
  // Without a registry, CreateItem throws EClassNotFound for any class name.
  EXPECT_THROW(noRegistry.CreateItem("TSpecialItem"), EClassNotFound);
}

// Assign drops the old items and creates a new object of each source item's own class. It also
// copies the file name and takes over OnCreateItem, which fires once per copy. Changing a source
// item afterwards leaves the copy as it was.
TEST(LmObjectListTest, AssignCopiesItemsOfTheirOwnClass) {
  TLmClassRegistry registry;
  registry.Register<TSpecialItem>("TSpecialItem");
  TLmObjectList<TItem> source;
  source.SetClassRegistry(&registry);
  source.SetFileName("/tmp/source.ini");
  int created = 0;
  source.OnCreateItem = [&](TItem&) { ++created; };
  AddItems(source, {"a"});
  auto special = std::make_unique<TSpecialItem>();
  special->Name = "b";
  special->Extra = 3;
  source.Add(std::move(special));

  TLmObjectList<TItem> copy;
  AddItems(copy, {"old"});
  copy.Assign(source);
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(copy.FileName(), "/tmp/source.ini");
  EXPECT_EQ(created, 2);  // OnCreateItem was taken over and called per copy
  ASSERT_NE(dynamic_cast<TSpecialItem*>(copy[1]), nullptr);
  EXPECT_EQ(dynamic_cast<TSpecialItem*>(copy[1])->Extra, 3);
  EXPECT_NE(copy[0], source[0]);
  source[0]->Name = "changed";
  EXPECT_EQ(copy[0]->Name, "a");
}

TEST(LmObjectListTest, FileNameOverloadsWriteTheProgramsFileFormat) {
  test::TestDir dir;
  const std::string path = dir / "list.ini";
  TLmObjectList<TItem> list;
  AddItems(list, {"Äpfel", "Birnen"});
  list.SetFileName(path);
  // An empty file name makes the list use its own file name, and the written file starts with the
  // two UTF-16 LE mark bytes.
  list.SaveToIni("", "Fruit");
  const std::string bytes = dir.ReadFile("list.ini");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

  TLmObjectList<TItem> loaded;
  loaded.LoadFromIni(path, "Fruit");
  EXPECT_EQ(Names(loaded), (std::vector<std::string>{"Äpfel", "Birnen"}));
}

// Two nested LockList calls need two UnlockList calls. After the first unlock the other thread's
// Guard still waits, checked 50 ms later, and only the second unlock lets it in.
TEST(LmObjectListTest, LockIsReentrantAndExcludesOtherThreads) {
  TLmObjectList<TItem> list;
  list.SetLockEnabled(true);
  list.LockList();
  list.LockList();  // re-entrant
  std::atomic<bool> entered{false};
  std::thread other([&] {
    TLmObjectList<TItem>::Guard guard(list);
    entered = true;
  });
  list.UnlockList();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered);
  list.UnlockList();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(LmObjectListTest, NonOwningListLeavesItemsAlive) {
  TItem a;
  {
    // Built with false, the list does not own its items, so Delete and the list's destruction
    // leave the stack object a in place.
    TLmObjectList<TItem> view(false);
    view.Add(&a);
    view.Delete(0);
    view.Add(&a);
  }
  a.Name = "still alive";
  EXPECT_EQ(a.Name, "still alive");
}

}  // namespace
}  // namespace lw
