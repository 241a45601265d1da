#pragma once
// The two field-model algorithms of an export run: choosing the output fields (with their
// collection columns in the millimetre formats) and fitting them to the page width for the
// report formats.

#include <vector>

#include "export/ExpField.h"
#include "export/ExpTypes.h"

namespace lw {

/// Gap between two report columns, in mm.
constexpr int kColumnGapMM = 5;
/// Width of a new collection column, in mm.
constexpr int kCollectionWidthMM = 80;

/// The fields of one run.
struct OutputFields {
  /// The output fields, owned, in output order (collection columns included).
  TExpFieldList Fields;
  /// The collection columns among Fields (not owned), in the order they were made.
  std::vector<TExpField*> Collections;
  /// Sum of the minimum widths plus the gaps, in mm (0 when the fields are not configured).
  int TotalWidth = 0;
};

/// A new collection column: ColType ctCollection, 80 mm wide and at least 80 mm, caption " ",
/// name "COLL".
std::unique_ptr<TExpField> NewCollectionField();

/// Chooses the output fields of a run.
/// Without configFields every field is output, in order, and the total width is 0. Otherwise
/// the selected fields are copied; in the millimetre formats a ctLeft field is inserted at the
/// left insertion point, a ctRight field appended, and a ctCollection field stacked into the
/// collection column of its ColCollectionID (made on first use at the collection insertion
/// point); the total width is the sum of the placed fields' minimum widths plus 5 mm per gap.
/// Example: fields L1(ctLeft) R(ctRight) L2(ctLeft) in PDF give L1 L2 R.
void ChooseOutputFields(const TExpFieldList& fields, bool configFields, TExpFormat format,
                        OutputFields& out);

/// Fits the output fields to `pageWidth` mm: while they are too wide the last ctLeft field
/// moves into a collection column; then every field gets its CalcedWidthInMM, spare width
/// shared out by the fields' share of the resizable width (the field at `defaultFillWidthCol`,
/// or the first, may take up to 1000 mm), and the millimetres rounding left over one by one
/// from the left (or, when the rounded shares overshoot the page, taken back from the right).
void FitFieldsToPage(OutputFields& out, int pageWidth, int defaultFillWidthCol);

}  // namespace lw
