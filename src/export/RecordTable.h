#pragma once
// IRecordTable: what a host whose records are the rows of a finished table offers the export
// run besides the record events. The run then reads the texts of a record's plain fields in
// one call, as views into the table, instead of asking OnGetValue field by field; and where
// every record is one data line it may read records ahead of the cursor on a second thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lw {

class TExpField;

/// The texts of one set of fields, read record after record (see IRecordTable::TextReader).
class IRecordTexts {
 public:
  virtual ~IRecordTexts() = default;
  /// The texts of record `recNo` into `texts` (one per field), as RecordTexts gives them; a
  /// text built by the reader is valid until its next Read.
  virtual bool Read(std::int64_t recNo, std::span<std::string_view> texts) = 0;
};

class IRecordTable {
 public:
  virtual ~IRecordTable() = default;

  /// Asked once per run, after OnFirstRecord: whether the answer of OnGetValue for `field` is
  /// the field's text alone in this run (no prefix, suffix, link or picture, and the cell's
  /// font colour left alone), so the run may read it with RecordTexts instead.
  virtual bool IsTextField(const TExpField& field) const = 0;

  /// Asked once per run, after OnFirstRecord: the number of records when every record, RecNo
  /// 0 to n - 1, is exactly one data line of this run (OnGetGroupHeader never makes a group
  /// line or keeps a record, OnNextRecord moves nothing the values depend on, and the markup
  /// hooks keep the writers' own markup of data lines); -1 otherwise.
  virtual std::int64_t LineRecordCount() const = 0;

  /// Asked once per run, after OnFirstRecord: whether every text of `field` is valid UTF-8
  /// as the table keeps it (texts the host makes itself from numbers and the format
  /// settings), so the run need not look at them.
  virtual bool IsValidUtf8Field(const TExpField& field) const {
    (void)field;
    return false;
  }

  /// The texts of record `recNo` for `fields` (text fields only), into `texts` (as many).
  /// A view into the table stays valid while the table is not changed; a text the table does
  /// not keep whole is built in `buffer` and valid until the next call with that buffer.
  /// Returns true when every one of these texts is known to be valid UTF-8 (the run then
  /// looks at none of them), false when the run must check those of fields that are not
  /// IsValidUtf8Field. Reads no cursor: while the table is not changed, a second thread may
  /// call it with a buffer of its own.
  virtual bool RecordTexts(std::int64_t recNo, std::span<TExpField* const> fields,
                           std::span<std::string_view> texts, std::string& buffer) const = 0;

  /// A reader of the texts of `fields` (text fields; they must outlive it) for one thread: a
  /// host may work out once what RecordTexts works out per record. The default reads through
  /// RecordTexts.
  virtual std::unique_ptr<IRecordTexts> TextReader(std::span<TExpField* const> fields) const;
};

}  // namespace lw
