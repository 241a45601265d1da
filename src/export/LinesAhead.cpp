#include "export/LinesAhead.h"

#include <algorithm>
#include <system_error>

#include "platform/ThreadPlacement.h"

namespace lw {

LinesAhead::LinesAhead(ExportWriter& writer, std::unique_ptr<ExportWriter> copy,
                       const ExportRunState& state, const IRecordTable& table,
                       std::span<TExpField* const> fields, std::int64_t first, std::int64_t end)
    : FFirst(first),
      FEnd(std::max(first, end)),
      FBlockCount(static_cast<int>((FEnd - FFirst + kBlockRecords - 1) / kBlockRecords)),
      FTable(table),
      FFields(fields),
      FStart(state),
      FCopy(std::move(copy)),
      FOwn(std::make_unique<Renderer>(writer, state, table, fields)),
      FBlocks(kWindow),
      FReady(kWindow, 0) {
  if (FBlockCount == 0) return;
  // The first block is the calling thread's; the helper starts with the second.
  FNextClaim = 1;
  if (FCopy && FBlockCount > 1) {
    try {
      FHelper = std::thread([this] { HelperLoop(); });
      // Put on this thread's processor, the helper would start only when this thread waits
      // or a scheduler tick moves it, and the two would share it whenever one wakes the other.
      KeepApart(FHelper);
    } catch (const std::system_error&) {
      // No second thread: the calling thread renders every block.
    }
  }
  try {
    RenderBlock(*FOwn, 0);
  } catch (...) {
    Stop();
    throw;
  }
  std::lock_guard lock(FMutex);
  FReady[0] = 1;
}

LinesAhead::~LinesAhead() { Stop(); }

void LinesAhead::Stop() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
  }
  FChanged.notify_all();
  if (FHelper.joinable()) FHelper.join();
}

void LinesAhead::RenderBlock(Renderer& r, int index) {
  Block& block = FBlocks[static_cast<std::size_t>(index % kWindow)];
  block.Text.clear();
  block.Ends.clear();
  const std::int64_t begin = BlockFirst(index);
  const std::int64_t end = std::min(FEnd, begin + kBlockRecords);
  // The lines are made at the end of the block's text (the writer's data lines only append).
  std::string& text = block.Text;
  for (std::int64_t recNo = begin; recNo < end; ++recNo) {
    // The counters as the record loop has them at this record: one pass per record.
    const int pass = static_cast<int>(recNo - FFirst);
    r.State.RecNoInternal = r.Start.RecNoInternal + pass;
    r.State.LineNoInternal2 = r.Start.LineNoInternal2 + pass;
    r.State.OddEvenIndicator = r.Start.OddEvenIndicator + pass;
    const std::size_t start = text.size();
    r.Writer.LineBegin(r.State, text, false);
    r.Writer.TextCells(r.State, text, r.Fields, r.Texts.Read(recNo));
    ++r.State.RecNoInternal;
    if (r.Texts.AnyText()) {
      r.Writer.LineEnd(r.State, text);
      text.push_back('\r');
      text.push_back('\n');
    } else {
      text.resize(start);  // a record without values makes no line
    }
    block.Ends.push_back(text.size());
  }
}

const LinesAhead::Block& LinesAhead::Wait(int index) {
  const std::size_t slot = static_cast<std::size_t>(index % kWindow);
  std::unique_lock lock(FMutex);
  while (!FReady[slot]) {
    if (FFailed) std::rethrow_exception(FFailed);
    if (CanClaim()) {
      // Rather than wait, the calling thread renders the next block nobody has taken (the one
      // it waits for, when the helper has not reached it).
      const int claimed = FNextClaim++;
      lock.unlock();
      RenderBlock(*FOwn, claimed);
      lock.lock();
      FReady[static_cast<std::size_t>(claimed % kWindow)] = 1;
      continue;
    }
    FChanged.wait(lock);
  }
  return FBlocks[slot];
}

void LinesAhead::Release(int index) {
  {
    std::lock_guard lock(FMutex);
    FReady[static_cast<std::size_t>(index % kWindow)] = 0;
    FWritten = index + 1;
  }
  FChanged.notify_all();
}

void LinesAhead::HelperLoop() {
  try {
    // The helper's writer, state and buffers are made here, in memory of its own thread:
    // written beside the calling thread's, every line would move cache lines between the
    // processors.
    const std::unique_ptr<ExportWriter> writer = FCopy->LineCopy();
    const auto renderer = std::make_unique<Renderer>(*writer, FStart, FTable, FFields);
    HelperBlocks(*renderer);
  } catch (...) {
    {
      std::lock_guard lock(FMutex);
      FFailed = std::current_exception();
    }
    FChanged.notify_all();
  }
}

void LinesAhead::HelperBlocks(Renderer& renderer) {
  std::unique_lock lock(FMutex);
  while (!FStop) {
    if (!CanClaim()) {
      FChanged.wait(lock);
      continue;
    }
    const int claimed = FNextClaim++;
    lock.unlock();
    RenderBlock(renderer, claimed);
    lock.lock();
    FReady[static_cast<std::size_t>(claimed % kWindow)] = 1;
    FChanged.notify_all();
  }
}

}  // namespace lw
