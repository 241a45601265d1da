#pragma once
// RowTexts: the texts of a record's text fields, read from the host's table in one call and
// made valid UTF-8 for the writers (undecodable bytes of file names become U+FFFD, as the run
// does with every value it hands to a writer). One instance per thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/RecordTable.h"

namespace lw {

class RowTexts {
 public:
  /// `fields` (text fields of `table`) must outlive the reader.
  RowTexts(const IRecordTable& table, std::span<TExpField* const> fields);

  /// The texts of record `recNo`, one per field; valid until the next Read or a change of the
  /// table. A text of ASCII only (nearly all) is passed on as a view into the table after one
  /// look at its bytes, eight at a time; only the others are decoded.
  std::span<const std::string_view> Read(std::int64_t recNo);
  /// Whether a text of the last Read is not empty (the line then has values).
  bool AnyText() const;

 private:
  const IRecordTable& FTable;
  std::span<TExpField* const> FFields;
  std::vector<std::string_view> FTexts;
  std::vector<std::string> FValid;  // the texts that had to be made valid
  std::string FBuffer;
};

}  // namespace lw
