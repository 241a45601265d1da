/*
 * Tests the column picker: the fixed offer order of the 101 catalog columns, the text filter over
 * captions and categories, and how a ColumnPicker moves entries between its Available and Chosen
 * lists. Selections are passed as index lists into the list they refer to, and MoveUp and MoveDown
 * rewrite the selection so it follows the moved entries. The sort column carries a marker in its
 * caption, and the sort field is dropped when that column leaves Chosen. The sizes of the two
 * lists always add up to the catalog here (101 = 99 + 2).
 */
#include "columns/ColumnPicker.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

// Reduces a column list to its Value fields, in list order, so whole lists can be compared with
// one EXPECT_EQ.
std::vector<TFileSelType> Values(const ColumnList& list) {
  std::vector<TFileSelType> out;
  for (const auto& e : list) out.push_back(e.Value);
  return out;
}

// The seen vector is sized FileSelTypeCount and indexed by value, so any column offered twice
// fails on its second appearance.
TEST(ColumnPicker, OfferOrderCoversCatalogOnce) {
  const auto& order = ColumnOfferOrder();
  ASSERT_EQ(order.size(), 101u);
  EXPECT_EQ(order[0], fstFileNameExtReal);
  EXPECT_EQ(order[1], fstFileNameExtDisplay);
  EXPECT_EQ(order[14], fstFileCreateDate);  // dates before their times
  EXPECT_EQ(order[15], fstFileCreateTime);
  std::vector<bool> seen(FileSelTypeCount);
  for (auto v : order) {
    EXPECT_FALSE(seen[v]) << int(v);
    seen[v] = true;
  }
}

TEST(ColumnPicker, FilterMatchesCaptionOrCategory) {
  ColumnList list;
  // Each AddFields call leaves only the matches of its own filter in the list: ten for "EXIF",
  // then exactly seven for "zeit", not ten plus seven.
  AddFields(list, nullptr, "EXIF", fstNone, true);
  EXPECT_EQ(list.size(), 10u);  // through the category "Bilder EXIF"

  AddFields(list, nullptr, "zeit", fstNone, true);
  EXPECT_EQ(Values(list),
            (std::vector<TFileSelType>{fstFileCreateTime, fstFileModifyTime, fstFileAccessTime,
                                       fstEXIFExposureTime, fstOfficeEditingTimeSec,
                                       fstOfficeCreateTime, fstOfficeModifyTime}));

  // The sort marker is part of the caption and matches too.
  AddFields(list, nullptr, "sortiert", fstFileExt, true);
  // Only fstFileExt passes because it is the sort field handed to AddFields, so only its caption
  // carries the marker; lowercase "sortiert" still finds the capitalised marker, so the filter
  // ignores case.
  EXPECT_EQ(Values(list), std::vector<TFileSelType>{fstFileExt});
}

TEST(ColumnPicker, AddAndRemoveMoveEntriesBetweenLists) {
  ColumnPicker p;
  EXPECT_EQ(p.Available().size(), 101u);
  // With nothing chosen there is nothing to remove, so CanRemoveAll is false on a fresh picker.
  EXPECT_FALSE(p.CanRemoveAll());
  p.AddSelected({2, 0});  // relative order kept: entries 0 and 2 of the offer order
  EXPECT_EQ(p.ChosenValues(),
            (std::vector<TFileSelType>{fstFileNameExtReal, fstFileNameNoExtReal}));
  EXPECT_EQ(p.Available().size(), 99u);
  // LvIndexOfFileSelType gives -1 for a value not in the list, which shows the added column has
  // left Available.
  EXPECT_EQ(LvIndexOfFileSelType(p.Available(), fstFileNameExtReal), -1);

  p.RemoveSelected({0});
  EXPECT_EQ(p.ChosenValues(), std::vector<TFileSelType>{fstFileNameNoExtReal});
  EXPECT_EQ(p.Available().back().Value, fstFileNameExtReal);  // appended at the end

  p.RemoveAll();
  EXPECT_TRUE(p.Chosen().empty());
  EXPECT_EQ(p.Available().size(), 101u);
}

TEST(ColumnPicker, AddAllWithFilterKeepsOnlyMatchingColumns) {
  ColumnPicker p;
  // Load takes the chosen columns, the sort field and the direction; the two loaded columns are no
  // longer offered in Available.
  p.Load({fstChecksumMD5, fstFileSizeBytes}, fstNone, true);
  p.SetFilter("zeit");
  EXPECT_EQ(p.Available().size(), 7u);
  p.AddAll();
  EXPECT_TRUE(p.Available().empty());
  // AddAll replaced the chosen list with the seven filtered columns: the two loaded ones, which do
  // not match "zeit", are gone, as the MD5 check shows.
  EXPECT_EQ(p.Chosen().size(), 7u);
  EXPECT_EQ(LvIndexOfFileSelType(p.Chosen(), fstChecksumMD5), -1);
}

TEST(ColumnPicker, RemovingTheSortColumnDropsIt) {
  ColumnPicker p;
  p.Load({fstFileNameExtReal, fstFileSizeBytes, fstFileExt}, fstNone, true);
  // SortZA takes an index into Chosen; that column becomes the sort field, descending, and only
  // its caption gets the marker text.
  p.SortZA(1);
  EXPECT_EQ(p.SortField(), fstFileSizeBytes);
  EXPECT_FALSE(p.SortAsc());
  EXPECT_EQ(p.Chosen()[1].Caption, "Größe in Bytes   ***Sortiert Z-A***");
  EXPECT_EQ(p.Chosen()[0].Caption, "Dateiname mit Dateiendung");

  p.RemoveSelected({2});  // another column: the sort column stays
  EXPECT_EQ(p.SortField(), fstFileSizeBytes);

  p.RemoveSelected({1});
  // Removing the sort column resets the sort field to fstNone and strips the marker, so the
  // caption back in Available is the plain one.
  EXPECT_EQ(p.SortField(), fstNone);
  const int i = LvIndexOfFileSelType(p.Available(), fstFileSizeBytes);
  ASSERT_GE(i, 0);
  EXPECT_EQ(p.Available()[static_cast<std::size_t>(i)].Caption, "Größe in Bytes");

  p.SortAZ(0);
  // SortNone clears the field and also resets the direction to ascending, whatever SortAZ or
  // SortZA set before.
  p.SortNone();
  EXPECT_EQ(p.SortField(), fstNone);
  EXPECT_TRUE(p.SortAsc());
}

TEST(ColumnPicker, MoveUpAndDown) {
  ColumnPicker p;
  p.Load({fstFileExt, fstFileSizeBytes, fstFileAttrib, fstFileType}, fstNone, true);
  // A move fails as a whole when a selected entry sits at the edge: index 0 cannot go up, and
  // index 3, the last, cannot go down.
  std::vector<int> sel{0};
  EXPECT_FALSE(p.CanMoveUp(sel));
  EXPECT_FALSE(p.MoveUp(sel));
  sel = {1, 3};
  EXPECT_FALSE(p.CanMoveDown(sel));
  // Each selected entry swaps with its neighbour above and sel follows: {1,3} becomes {0,2}, and
  // [Ext,Size,Attrib,Type] becomes [Size,Ext,Type,Attrib].
  ASSERT_TRUE(p.MoveUp(sel));
  EXPECT_EQ(sel, (std::vector<int>{0, 2}));
  EXPECT_EQ(p.ChosenValues(), (std::vector<TFileSelType>{fstFileSizeBytes, fstFileExt,
                                                         fstFileType, fstFileAttrib}));
  sel = {0, 1};
  // A block of adjacent entries moves down together: {0,1} on [Size,Ext,Type,Attrib] gives
  // [Type,Size,Ext,Attrib], the entry below jumping over the whole block.
  ASSERT_TRUE(p.MoveDown(sel));
  EXPECT_EQ(sel, (std::vector<int>{1, 2}));
  EXPECT_EQ(p.ChosenValues(), (std::vector<TFileSelType>{fstFileType, fstFileSizeBytes,
                                                         fstFileExt, fstFileAttrib}));
}

TEST(ColumnPicker, DragAndDrop) {
  ColumnPicker p;
  p.Load({fstFileExt, fstFileSizeBytes, fstFileAttrib}, fstNone, true);
  // The MD5 column is looked up by value, because its index in Available depends on the offer
  // order minus the loaded columns.
  const int md5 = LvIndexOfFileSelType(p.Available(), fstChecksumMD5);
  p.DropOnChosen({md5}, 0);  // after the entry under the drop point
  EXPECT_EQ(p.ChosenValues(), (std::vector<TFileSelType>{fstFileExt, fstChecksumMD5,
                                                         fstFileSizeBytes, fstFileAttrib}));
  // Entry 0 is put after the entry at drop index 3, so Ext moves from the front to the end.
  p.ReorderChosen({0}, 3);
  EXPECT_EQ(p.ChosenValues(), (std::vector<TFileSelType>{fstChecksumMD5, fstFileSizeBytes,
                                                         fstFileAttrib, fstFileExt}));
  p.ReorderChosen({2, 3}, -1);  // no entry under the drop point: to the end
  // Entries 2 and 3 are already the last two, so moving them to the end leaves the order
  // unchanged.
  EXPECT_EQ(p.ChosenValues(), (std::vector<TFileSelType>{fstChecksumMD5, fstFileSizeBytes,
                                                         fstFileAttrib, fstFileExt}));
  p.SortAZ(0);
  p.DropOnAvailable({0}, 0);  // the sort column dragged away is no sort column any more
  EXPECT_EQ(p.SortField(), fstNone);
  // The dragged column goes after the Available entry at drop index 0, so it lands at index 1.
  EXPECT_EQ(p.Available()[1].Value, fstChecksumMD5);
}

TEST(ColumnPicker, AvailableSortByHeader) {
  ColumnPicker p;
  p.SetFilter("Titel");
  p.SortAvailableBy(1);  // category: "Dateien" first, then by category and caption
  ASSERT_FALSE(p.Available().empty());
  EXPECT_EQ(p.Available().front().Category, "Datei-Info");
  p.SortAvailableBy(1);  // again: descending
  // The direction is kept per header: clicking the same header twice flips it to descending.
  EXPECT_FALSE(p.AvailableSortAscending(1));
  EXPECT_EQ(p.Available().front().Category, "Video Audio MP3");
  p.SortAvailableBy(0);
  // Switching to another header starts ascending again, here by caption.
  EXPECT_TRUE(p.AvailableSortAscending(0));
  EXPECT_EQ(p.Available().front().Caption, "HTML-Titel");
}

TEST(ColumnPicker, IncrementalSearchWrapsRound) {
  ColumnPicker p;
  p.Load({fstFileCreateTime, fstFileExt, fstFileModifyTime}, fstNone, true);
  // FindChosen ignores case, searches from the entry after the start index and wraps past the end;
  // start -1 begins at entry 0. From start 0 it finds index 2, and from start 2 it wraps to 0.
  EXPECT_EQ(p.FindChosen("UHRZEIT", -1), 0);
  EXPECT_EQ(p.FindChosen("uhrzeit", 0), 2);
  EXPECT_EQ(p.FindChosen("uhrzeit", 2), 0);
  EXPECT_EQ(p.FindChosen("gibtsnicht", 0), -1);
  // Counts the same case-insensitive matches over the whole chosen list, without a start index.
  EXPECT_EQ(p.CountChosenMatches("uhrzeit"), 2);
}

}  // namespace
}  // namespace lw
