// The export field model: width correction, ids, content-type consequences, copies, list
// look-ups and the fields' INI form.
#include "export/ExpField.h"

#include <gtest/gtest.h>

#include "foundation/LmMemIniFile.h"

namespace lw {
namespace {

// The widths are corrected only by TExpFieldList::Add, so each case builds a fresh list holding
// one field.
TEST(ExpFieldTest, WidthsAreCorrectedWhenAddedToAList) {
  struct Case {
    int mm, chars, expectMM, expectChars;
  } cases[] = {
      {0, 0, 50, 45},   // neither: 50 mm, and 0.9 characters per mm
      {0, 3, 6, 3},     // 3 x 1.9 = 5.7 -> 6
      {2, 0, 5, 2},     // 2 mm -> 1.8 -> 2 characters, then at least 5 mm
      {0, 5, 10, 5},    // 9.5 rounds away from zero
      {30, 12, 30, 12}, // both given: kept
  };
  for (const auto& c : cases) {
    TExpFieldList list;
    auto field = std::make_unique<TExpField>();
    field->WidthInMM = c.mm;
    field->WidthInChars = c.chars;
    // Add corrects the field it takes over; the checks read it back through the list.
    list.Add(std::move(field));
    EXPECT_EQ(list[0]->WidthInMM, c.expectMM) << c.mm << "/" << c.chars;
    EXPECT_EQ(list[0]->WidthInChars, c.expectChars) << c.mm << "/" << c.chars;
  }
}

// GetId joins IdPrefix and Name with a dot and uses the prefix alone when the name is empty;
// GetCaption falls back to the name while Caption is unset.
TEST(ExpFieldTest, IdCaptionAndContentTypeConsequences) {
  TExpField field;
  field.Name = "B";
  EXPECT_EQ(field.GetId(), "B");
  EXPECT_EQ(field.GetCaption(), "B");
  field.IdPrefix = "A";
  EXPECT_EQ(field.GetId(), "A.B");
  field.Name.clear();
  EXPECT_EQ(field.GetId(), "A");

  // A user mask switches the Excel number format to nfUser.
  field.SetExcelNumFmtMask("0.00");
  EXPECT_EQ(field.ExcelNumFmt(), nfUser);
  // Setting a content type also sets the alignment and the number format and clears the earlier
  // mask.
  field.SetContentType(ctInteger);
  EXPECT_EQ(field.Alignment, taRightJustify);
  EXPECT_EQ(field.ExcelNumFmt(), nfInteger2);
  EXPECT_EQ(field.ExcelNumFmtMask(), "");
  EXPECT_EQ(field.GetContentTypeUsed(), ctInteger);

  field.SetContentType(ctBool);  // a value list makes it text
  EXPECT_EQ(field.Alignment, taCenter);
  EXPECT_EQ(field.GetContentTypeUsed(), ctString);
  // The bool type fills PossibleValues with two entries, "true" as the default, and each entry
  // brings its caption text.
  ASSERT_EQ(field.PossibleValues.Count(), 2);
  EXPECT_EQ(field.PossibleValues.DefaultRawValue(), "true");
  EXPECT_EQ(field.PossibleValues.Find("false")->Caption, "Nein");

  // Date fields get nfDate1 and stay centered.
  field.SetContentType(ctDate);
  EXPECT_EQ(field.ExcelNumFmt(), nfDate1);
  EXPECT_EQ(field.Alignment, taCenter);
}

TEST(ExpFieldTest, AssignCopiesTheDocumentedPartsAndSubFields) {
  TExpField source;
  source.Name = "Size";
  source.SetContentType(ctInteger);
  source.Alignment = taLeftJustify;  // overridden after the type: the copy keeps it
  source.WidthInMM = 20;
  source.WidthInChars = 9;
  source.Selected = true;
  source.ColType = ctCollection;
  source.ColCollectionID = 4;
  source.SizeFactor = 0.5;
  source.ListPos = 7;
  source.SubFields().Add(std::make_unique<TExpField>());
  source.SubFields()[0]->Name = "Inner";

  TExpField copy;
  // Assign takes the caption as GetCaption gives it, the content type, the later alignment,
  // widths, selection and column data, and deep-copies the sub-fields.
  copy.Assign(source);
  EXPECT_EQ(copy.Caption, "Size");  // the caption as GetCaption gives it
  EXPECT_EQ(copy.ContentType(), ctInteger);
  EXPECT_EQ(copy.Alignment, taLeftJustify);
  EXPECT_EQ(copy.WidthInMM, 20);
  EXPECT_TRUE(copy.Selected);
  EXPECT_EQ(copy.ColType, ctCollection);
  EXPECT_EQ(copy.ColCollectionID, 4);
  // SizeFactor and ListPos are not part of the copy and stay 0 in the target.
  EXPECT_EQ(copy.SizeFactor, 0);
  EXPECT_EQ(copy.ListPos, 0);
  ASSERT_EQ(copy.SubFields().Count(), 1);
  EXPECT_EQ(copy.SubFields()[0]->Name, "Inner");
  // The copied sub-field has the same name but is not the source's object.
  EXPECT_NE(copy.SubFields()[0], source.SubFields()[0]);
}

// Five fields share the id prefix "P"; the two collection fields carry two and one sub-fields.
TEST(ExpFieldListTest, LookUps) {
  TExpFieldList list;
  auto add = [&](const char* name, TColType type, int subFields) {
    auto field = std::make_unique<TExpField>();
    field->Name = name;
    field->IdPrefix = "P";
    field->ColType = type;
    field->Caption = name;
    for (int i = 0; i < subFields; ++i) field->SubFields().Add(std::make_unique<TExpField>());
    list.Add(std::move(field));
  };
  add("b", ctLeft, 0);
  add("C1", ctCollection, 2);
  add("a", ctRight, 0);
  add("C2", ctCollection, 1);
  add("d", ctLeft, 0);
  // IndexOfColType returns the first match and LastIndexOfColType the last: ctLeft at 0 and 4.
  EXPECT_EQ(list.IndexOfColType(ctLeft), 0);
  EXPECT_EQ(list.LastIndexOfColType(ctLeft), 4);
  EXPECT_EQ(list.IndexOfColType(ctRight), 2);
  // The fields without sub-fields at 0, 2 and 4 are not picked; the answer is C2, with one
  // sub-field, rather than C1 with two.
  EXPECT_EQ(list.IndexOfMinSubFields(), 3);
  EXPECT_EQ(list.IndexOfId("p.A"), 2);  // letter case ignored
  // IndexOfId matches the whole id, so the bare name "a" of "P.a" is not found.
  EXPECT_EQ(list.IndexOfId("a"), -1);
  // GetIDs joins the ids in list order, separated by commas without blanks.
  EXPECT_EQ(list.GetIDs(), "P.b,P.C1,P.a,P.C2,P.d");
  list.SortByCaption();  // byte order: capitals first
  EXPECT_EQ(list.GetIDs(), "P.C1,P.C2,P.a,P.b,P.d");
}

TEST(ExpFieldListTest, DataEntryFieldsBecomeExportFields) {
  TLmFieldList source;
  auto field = std::make_unique<TLmField>();
  field->Name = "Count";
  field->SetContentType(ctInteger);
  field->Alignment = taLeftJustify;
  source.Add(std::move(field));

  TExpFieldList list;
  // Assign turns data-entry fields into export fields, adding each through the list so the width
  // correction applies.
  list.Assign(source);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->Alignment, taRightJustify);  // from the content type again
  EXPECT_EQ(list[0]->WidthInMM, 50);              // corrected on adding
  // AddList appends the source fields again, with "Dir" as id prefix and the given text added to
  // the caption after a blank.
  list.AddList(source, "Dir", "(Summe)");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1]->GetId(), "Dir.Count");
  EXPECT_EQ(list[1]->GetCaption(), "Count (Summe)");
}

TEST(ExpFieldListTest, IniRoundTripKeepsFieldsAndSubFields) {
  TExpFieldList list;
  auto field = std::make_unique<TExpField>();
  field->Name = "Coll";
  field->Caption = "Sammlung";
  // ctFloat plus a user mask gives nfUser, which the loaded field must report again.
  field->SetContentType(ctFloat);
  field->SetExcelNumFmtMask("#,##0.0");
  field->WidthInMM = 33;
  field->MaxWidth = 60;
  field->ColType = ctCollection;
  field->HasImage = true;
  auto inner = std::make_unique<TExpField>();
  inner->Name = "Inner";
  inner->SetContentType(ctBool);
  field->SubFields().Add(std::move(inner));
  list.Add(std::move(field));

  TLmMemIniFile ini("");
  // The list is written under the "Field" key into an in-memory INI and read back into a new list.
  list.SaveToIni(ini, "Field");
  TExpFieldList loaded;
  loaded.LoadFromIni(ini, "Field");
  ASSERT_EQ(loaded.Count(), 1);
  const TExpField& f = *loaded[0];
  EXPECT_EQ(f.GetCaption(), "Sammlung");
  EXPECT_EQ(f.ContentType(), ctFloat);
  EXPECT_EQ(f.ExcelNumFmt(), nfUser);
  EXPECT_EQ(f.ExcelNumFmtMask(), "#,##0.0");
  // Alignment was never set directly; it comes back right-justified from the float type.
  EXPECT_EQ(f.Alignment, taRightJustify);
  EXPECT_EQ(f.WidthInMM, 33);
  EXPECT_EQ(f.MaxWidth, 60);
  EXPECT_EQ(f.ColType, ctCollection);
  EXPECT_TRUE(f.HasImage);
  ASSERT_EQ(f.SubFields().Count(), 1);
  // After loading, the sub-field's bool type again makes its used type string.
  EXPECT_EQ(f.SubFields()[0]->GetContentTypeUsed(), ctString);
}

// For every format the caption, identifier and extension are checked, and the identifier must read
// back to the same format; ifPNG decides the extension of efImage.
TEST(ExpTypesTest, FormatTableAndIdentifiers) {
  struct Case {
    TExpFormat format;
    const char* caption;
    const char* id;
    const char* ext;
  } cases[] = {
      {efTXT, "TXT", "efTXT", ".txt"},         {efWord, "Word", "efWord", ".doc"},
      {efRTF, "RTF (Word)", "efRTF", ".rtf"},  {efRTFImage, "RTF-Bild", "efRTFImage", ".rtf"},
      {efExcel, "Excel", "efExcel", ".xlsx"},  {efHTML, "HTML", "efHTML", ".htm"},
      {efXML, "XML", "efXML", ".xml"},         {efCSV, "CSV", "efCSV", ".csv"},
      {efPDF, "PDF", "efPDF", ".pdf"},         {efPrint, "Drucken", "efPrint", ""},
      {efImage, "Bilddatei", "efImage", ".png"},  {efJSON, "JSON", "efJSON", ".json"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ExpFormatToCaption(c.format), c.caption);
    EXPECT_STREQ(ExpFormatToStr(c.format), c.id);
    EXPECT_EQ(ExpFormatExtension(c.format, ifPNG), c.ext);
    EXPECT_EQ(StrToExpFormat(c.id, efCSV), c.format);
  }
  EXPECT_STREQ(ExpFormatToCaption(static_cast<TExpFormat>(12)), "???");
  // An unknown identifier or display-type name yields the default passed in.
  EXPECT_EQ(StrToExpFormat("efNothing", efCSV), efCSV);
  EXPECT_EQ(StrToFieldNamesDisplayType("fndNames", fndNone), fndNames);
  EXPECT_EQ(StrToFieldNamesDisplayType("x", fndCaption), fndCaption);
  // The flag matters for efImage, where true picks the clipboard image; efCSV maps to pefPrint.
  EXPECT_EQ(ExpFormatToPrintExport(efImage, true), pefClipboardImage);
  EXPECT_EQ(ExpFormatToPrintExport(efImage, false), pefImage);
  EXPECT_EQ(ExpFormatToPrintExport(efRTFImage, false), pefRTFImage);
  EXPECT_EQ(ExpFormatToPrintExport(efPDF, false), pefPDF);
  EXPECT_EQ(ExpFormatToPrintExport(efCSV, false), pefPrint);
}

}  // namespace
}  // namespace lw
