#include "export/FieldLayout.h"

#include <algorithm>
#include <cmath>

namespace lw {

namespace {

/// Nearest integer, halves to the even neighbour, so that two columns sharing an odd width
/// never add up to more than the width they share.
int RoundNearestEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

std::unique_ptr<TExpField> NewCollectionField() {
  auto field = std::make_unique<TExpField>();
  field->ColType = ctCollection;
  field->WidthInMM = kCollectionWidthMM;
  field->MinWidth = kCollectionWidthMM;
  field->Caption = " ";
  field->Name = "COLL";
  return field;
}

void ChooseOutputFields(const TExpFieldList& fields, bool configFields, TExpFormat format,
                        OutputFields& out) {
  out.Fields.Clear();
  out.Collections.clear();
  out.TotalWidth = 0;

  if (!configFields) {
    for (const TExpField* field : fields) {
      auto copy = std::make_unique<TExpField>();
      copy->Assign(*field);
      out.Fields.Add(std::move(copy));
    }
    return;
  }

  const bool inMM = MeasuresWidthInMM(format);
  int leftInsert = 0;
  int collectionInsert = 0;
  for (const TExpField* field : fields) {
    if (!field->Selected) continue;
    auto copy = std::make_unique<TExpField>();
    copy->Assign(*field);
    if (!inMM) {
      out.TotalWidth += copy->MinWidthDef();
      out.Fields.Add(std::move(copy));
      continue;
    }
    switch (copy->ColType) {
      case ctLeft:
        out.TotalWidth += copy->MinWidthDef();
        out.Fields.Insert(leftInsert, std::move(copy));
        ++leftInsert;
        ++collectionInsert;
        break;
      case ctRight:
        out.TotalWidth += copy->MinWidthDef();
        out.Fields.Add(std::move(copy));
        break;
      case ctCollection: {
        TExpField* collection = nullptr;
        for (TExpField* candidate : out.Collections)
          if (candidate->ColCollectionID == copy->ColCollectionID) {
            collection = candidate;
            break;
          }
        if (!collection) {
          auto made = NewCollectionField();
          made->ColCollectionID = copy->ColCollectionID;
          collection = made.get();
          out.TotalWidth += made->MinWidthDef();
          out.Fields.Insert(collectionInsert, std::move(made));
          ++collectionInsert;
          out.Collections.push_back(collection);
        }
        collection->SubFields().Add(std::move(copy));
        break;
      }
    }
  }
  if (out.Fields.Count() > 1) out.TotalWidth += kColumnGapMM * (out.Fields.Count() - 1);
}

void FitFieldsToPage(OutputFields& out, int pageWidth, int defaultFillWidthCol) {
  TExpFieldList& fields = out.Fields;

  // 1. Too wide: move fields from the right end of the left group into a collection column.
  while (pageWidth < out.TotalWidth) {
    if (fields.LastIndexOfColType(ctLeft) < 0) break;
    TExpField* target = nullptr;
    if (!out.Collections.empty()) {
      const int fewest = fields.IndexOfMinSubFields();
      target = fewest >= 0 ? fields[fewest] : out.Collections.front();
      out.TotalWidth -= fields[fields.LastIndexOfColType(ctLeft)]->MinWidthDef() + kColumnGapMM;
    } else {
      auto made = NewCollectionField();
      target = made.get();
      out.TotalWidth +=
          made->MinWidthDef() - fields[fields.LastIndexOfColType(ctLeft)]->MinWidthDef();
      const int firstRight = fields.IndexOfColType(ctRight);
      if (firstRight < 0)
        fields.Add(std::move(made));
      else
        fields.Insert(firstRight, std::move(made));
      out.Collections.push_back(target);
    }
    std::unique_ptr<TExpField> moved(fields.Extract(fields.LastIndexOfColType(ctLeft)));
    target->SubFields().Add(std::move(moved));
  }

  const int count = fields.Count();
  if (count == 0) return;

  // 2. Start from the minimum widths.
  for (TExpField* field : fields) field->CalcedWidthInMM = field->MinWidthDef();

  // 3. Fixed fields take their width from the free space; the others share the rest.
  int freeSpace = pageWidth;
  int resizable = 0;
  for (const TExpField* field : fields) {
    if (field->MaxWidth >= 1 && field->CalcedWidthInMM >= field->MaxWidth)
      freeSpace -= field->CalcedWidthInMM;
    else
      resizable += field->WidthInMM;
  }
  freeSpace -= kColumnGapMM * (count - 1);

  // 4. Share the free space until no field reaches its limit any more.
  int previous = -1;
  while (freeSpace > 0 && resizable > 0 && resizable != previous) {
    previous = resizable;
    for (TExpField* field : fields)
      field->SizeFactor = static_cast<double>(field->WidthInMM) / resizable;
    TExpField* fill = defaultFillWidthCol >= 0 && defaultFillWidthCol < count
                          ? fields[defaultFillWidthCol]
                          : fields[0];
    fill->MaxWidth = 1000;
    for (TExpField* field : fields) {
      if (!(field->MaxWidth == 0 || field->CalcedWidthInMM < field->MaxWidthDef())) continue;
      int width = RoundNearestEven(freeSpace * field->SizeFactor);
      if (field->MaxWidth >= 1) width = std::min(width, field->MaxWidth);
      field->CalcedWidthInMM = width;
      if (field->MaxWidthDef() == field->CalcedWidthInMM) {
        // The field is full: its width leaves the free space and its share leaves the
        // resizable width, so the others' shares keep adding up to the rest.
        freeSpace -= width;
        resizable -= field->WidthInMM;
      }
    }
  }

  // 5. Hand out what rounding left over, one millimetre per field from the left.
  int sum = 0;
  for (const TExpField* field : fields) sum += field->CalcedWidthInMM;
  int spare = pageWidth - kColumnGapMM * count - sum + kColumnGapMM;
  for (int i = 0; spare > 0; i = (i + 1) % count, --spare) ++fields[i]->CalcedWidthInMM;
  // Shares rounded up can overshoot the page by a few millimetres: take them back from the
  // right, so the columns never run into the margin.
  for (int i = count - 1, rounds = 0; spare < 0 && rounds < 1000; --i) {
    if (i < 0) {
      i = count;
      ++rounds;
      continue;
    }
    if (fields[i]->CalcedWidthInMM > 1) {
      --fields[i]->CalcedWidthInMM;
      ++spare;
    }
  }
}

}  // namespace lw
