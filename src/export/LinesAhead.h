#pragma once
// LinesAhead: the data lines of a run in which every record is one data line (the host's
// table says so, see IRecordTable::LineRecordCount), rendered in blocks of records on the
// calling thread and on a helper thread, and handed to the calling thread in record order.
//
// The helper renders with the writer's LineCopy, the calling thread with the run's writer
// itself (always the first block, so the writer is left as after a data line, as the run
// leaves it). Both take the run state at the first record and count its counters up by one
// per record, as the record loop does, so every line is the one the loop would make. At most
// kWindow blocks are held at a time: the helper waits while the calling thread writes.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "export/ExportWriter.h"
#include "export/RecordTable.h"
#include "export/RowTexts.h"

namespace lw {

class LinesAhead {
 public:
  /// Records per block.
  static constexpr std::int64_t kBlockRecords = 2048;
  /// Blocks held at a time (rendered and not yet written).
  static constexpr int kWindow = 8;

  /// Cache-line aligned: the two threads fill neighbouring blocks.
  struct alignas(64) Block {
    /// The block's lines, each followed by CR LF.
    std::string Text;
    /// Per record: where its line ends in Text (where the previous one ends when the record
    /// made no line, its values being empty).
    std::vector<std::size_t> Ends;
  };

  /// Starts rendering records first .. end - 1 of `table` with the text fields `fields`: the
  /// helper with `copy` (the writer's LineCopy), this thread with `writer`; `state` is the run
  /// state at record `first`. `writer`, `table` and `fields` must outlive this object, and the
  /// table stay unchanged. Returns when the first block is rendered.
  LinesAhead(ExportWriter& writer, std::unique_ptr<ExportWriter> copy, const ExportRunState& state,
             const IRecordTable& table, std::span<TExpField* const> fields, std::int64_t first,
             std::int64_t end);
  /// Stops the helper (a block it renders is finished first).
  ~LinesAhead();
  LinesAhead(const LinesAhead&) = delete;
  LinesAhead& operator=(const LinesAhead&) = delete;

  int BlockCount() const { return FBlockCount; }
  /// The records of block `index`: first + index * kBlockRecords and on.
  std::int64_t BlockFirst(int index) const { return FFirst + index * kBlockRecords; }
  /// Block `index` once it is rendered; blocks are asked for in order. While the block is not
  /// ready the calling thread renders blocks not yet taken. A failure of the helper (out of
  /// memory) is thrown here.
  const Block& Wait(int index);
  /// The block is written: its memory serves a later block.
  void Release(int index);

 private:
  /// One thread's rendering: its writer, a copy of the run state and its table reader.
  /// Each thread makes its own, so what one thread writes lies apart from the other's.
  struct alignas(64) Renderer {
    Renderer(ExportWriter& writer, const ExportRunState& state, const IRecordTable& table,
             std::span<TExpField* const> fields)
        : Writer(writer), Start(state), State(state), Texts(table, fields), Fields(fields) {}
    ExportWriter& Writer;
    const ExportRunState Start;
    ExportRunState State;
    RowTexts Texts;
    std::span<TExpField* const> Fields;
  };

  void RenderBlock(Renderer& renderer, int index);
  /// Ends the helper: it finishes the block it renders, then leaves.
  void Stop();
  /// The next block may be taken (under the lock).
  bool CanClaim() const { return FNextClaim < FBlockCount && FNextClaim < FWritten + kWindow; }
  void HelperLoop();
  void HelperBlocks(Renderer& renderer);

  const std::int64_t FFirst, FEnd;
  const int FBlockCount;
  const IRecordTable& FTable;
  const std::span<TExpField* const> FFields;
  /// The run state at the first record, as the helper starts from it.
  const ExportRunState FStart;
  /// The writer's line copy, which the helper copies again in its own thread.
  std::unique_ptr<ExportWriter> FCopy;
  std::unique_ptr<Renderer> FOwn;
  std::vector<Block> FBlocks;

  std::mutex FMutex;
  std::condition_variable FChanged;
  // Under FMutex: the next block nobody renders yet, the blocks written, which slots hold a
  // rendered block, the stop request and the helper's failure.
  int FNextClaim = 0;
  int FWritten = 0;
  std::vector<char> FReady;
  bool FStop = false;
  std::exception_ptr FFailed;
  std::thread FHelper;
};

}  // namespace lw
