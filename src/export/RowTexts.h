#pragma once
// RowTexts: the texts of a record's text fields, read from the host's table in one call and
// made valid UTF-8 for the writers (undecodable bytes of file names become U+FFFD, as the run
// does with every value it hands to a writer). One instance per thread.

#include <cstdint>
#include <memory>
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
  /// table. Texts the table knows to be valid UTF-8 (its own numbers and dates, names the walk
  /// found valid) are passed on as they are; of the others, a text of ASCII only (nearly all)
  /// is passed on after one look at its bytes, eight at a time; only the rest are decoded.
  std::span<const std::string_view> Read(std::int64_t recNo);
  /// Whether a text of the last Read is not empty (the line then has values).
  bool AnyText() const { return FAnyText; }

 private:
  std::unique_ptr<IRecordTexts> FReader;
  std::vector<std::string_view> FTexts;
  std::vector<char> FCheck;          // per field: its texts may need to be made valid
  std::vector<std::string> FValid;  // the texts that had to be made valid
  bool FAnyText = false;
};

}  // namespace lw
