// Choosing the output fields of a run and fitting them to the page width.
#include "export/FieldLayout.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TExpField& AddField(TExpFieldList& list, const std::string& name, TColType type, int mm,
                    int collectionId = 0, bool selected = true) {
  auto field = std::make_unique<TExpField>();
  field->Name = name;
  field->ColType = type;
  field->WidthInMM = mm;
  field->ColCollectionID = collectionId;
  field->Selected = selected;
  list.Add(std::move(field));
  return *list[list.Count() - 1];
}

std::string Names(const TExpFieldList& list) {
  std::string names;
  for (const TExpField* field : list) names += (names.empty() ? "" : " ") + field->Name;
  return names;
}

class ChooseOutputFieldsTest : public ::testing::Test {
 protected:
  ChooseOutputFieldsTest() {
    AddField(fields, "L1", ctLeft, 20);
    AddField(fields, "R1", ctRight, 30);
    AddField(fields, "C1a", ctCollection, 10, 1);
    AddField(fields, "L2", ctLeft, 25);
    AddField(fields, "C2", ctCollection, 10, 2);
    AddField(fields, "U", ctLeft, 40, 0, false);
    AddField(fields, "C1b", ctCollection, 10, 1);
  }
  TExpFieldList fields;
  OutputFields out;
};

TEST_F(ChooseOutputFieldsTest, MillimetreFormatsPlaceFieldsByColumnType) {
  ChooseOutputFields(fields, true, efPDF, out);
  EXPECT_EQ(Names(out.Fields), "L1 L2 COLL COLL R1");
  ASSERT_EQ(out.Collections.size(), 2u);
  EXPECT_EQ(out.Collections[0], out.Fields[2]);
  EXPECT_EQ(Names(out.Collections[0]->SubFields()), "C1a C1b");
  EXPECT_EQ(Names(out.Collections[1]->SubFields()), "C2");
  EXPECT_EQ(out.Collections[0]->GetCaption(), " ");
  EXPECT_EQ(out.Collections[0]->WidthInMM, 80);
  // 20 + 25 + 80 + 80 + 30 and four gaps of 5 mm.
  EXPECT_EQ(out.TotalWidth, 255);
  // The copies are the run's own.
  EXPECT_NE(out.Fields[0], fields[0]);
}

TEST_F(ChooseOutputFieldsTest, TextFormatsKeepTheOrderAndUnconfiguredOutputsAll) {
  ChooseOutputFields(fields, true, efCSV, out);
  EXPECT_EQ(Names(out.Fields), "L1 R1 C1a L2 C2 C1b");
  EXPECT_TRUE(out.Collections.empty());

  ChooseOutputFields(fields, false, efPDF, out);
  EXPECT_EQ(Names(out.Fields), "L1 R1 C1a L2 C2 U C1b");
  EXPECT_EQ(out.TotalWidth, 0);
}

std::vector<int> Widths(const OutputFields& out) {
  std::vector<int> widths;
  for (const TExpField* field : out.Fields) widths.push_back(field->CalcedWidthInMM);
  return widths;
}

TEST(FitFieldsToPageTest, TooWideMovesLeftFieldsIntoACollectionBeforeTheRightGroup) {
  TExpFieldList fields;
  AddField(fields, "A", ctLeft, 60);
  AddField(fields, "B", ctLeft, 60);
  AddField(fields, "C", ctLeft, 60);
  AddField(fields, "R", ctRight, 30);
  OutputFields out;
  ChooseOutputFields(fields, true, efPDF, out);
  ASSERT_EQ(out.TotalWidth, 225);
  FitFieldsToPage(out, 190, 0);
  EXPECT_EQ(Names(out.Fields), "A COLL R");
  EXPECT_EQ(Names(out.Fields[1]->SubFields()), "C B");
  EXPECT_EQ(out.TotalWidth, 180);
  // Rounded shares (64 + 85 + 32) overshoot by 1 mm, which the last column gives back.
  EXPECT_EQ(Widths(out), (std::vector<int>{64, 85, 31}));
}

TEST(FitFieldsToPageTest, LimitsFillColumnAndLeftoverMillimetres) {
  struct Case {
    int page;
    int fillColumn;
    int maxA;
    std::vector<int> expected;
  } cases[] = {
      // A stops at its limit, B (the fill column) takes the rest of the page.
      {100, 1, 45, {45, 50}},
      // No limits: equal shares; the millimetre rounding left over goes to the first field.
      {86, 0, 0, {41, 40}},
      // A fill column outside the list: the first field may grow.
      {100, 7, 0, {48, 47}},
  };
  for (const auto& c : cases) {
    TExpFieldList fields;
    AddField(fields, "A", ctLeft, 40).MaxWidth = c.maxA;
    AddField(fields, "B", ctLeft, 40);
    OutputFields out;
    ChooseOutputFields(fields, true, efPrint, out);
    FitFieldsToPage(out, c.page, c.fillColumn);
    EXPECT_EQ(Widths(out), c.expected) << c.page << " " << c.fillColumn;
  }
}

}  // namespace
}  // namespace lw
