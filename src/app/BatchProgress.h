#pragma once
// What a batch run shows on a terminal: one progress line on standard error that names the
// folder being read and the time since the start, then the sorting and writing phases of long
// runs. Messages end the line first, so they always start on a line of their own.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/ConsoleMessages.h"
#include "scan/SearchRun.h"

namespace lw {

class BatchProgress : public WaitingSearchProgress {
 public:
  /// `enabled` false: nothing is shown (not a terminal, or --quiet).
  BatchProgress(std::FILE* out, bool enabled);

  void SetMainText(const std::string& text) override;
  void SetFolder(const std::string& folder) override;
  void SetPhase(const std::string& text) override;
  void Finish() override;

  /// The export writes its records: `position` of `maximum` (below 1: unknown).
  void Writing(int position, int maximum);
  /// Whether anything is shown.
  bool Enabled() const { return FEnabled; }
  /// Ends a line in progress (before a message or at the end).
  void EndLine();

  /// "0:07", "12:34", "1:02:03".
  static std::string ElapsedText(std::chrono::steady_clock::duration elapsed);
  /// `text` cut to `width` characters (code points), the cut made in its middle with "…".
  static std::string FitWidth(const std::string& text, std::size_t width);

 private:
  void Show(const std::string& text);
  std::string Elapsed() const;

  std::FILE* FOut;
  bool FEnabled;
  std::chrono::steady_clock::time_point FStart;
  std::chrono::steady_clock::time_point FLastWrite{};
  std::mutex FMutex;
  std::string FCount, FFolder;
  bool FLineShown = false;
};

/// Console messages that end the progress line before they print.
class BatchMessages : public ConsoleMessages {
 public:
  BatchMessages(std::FILE* out, BatchProgress& progress) : ConsoleMessages(out), FProgress(progress) {}
  MsgResult Show(MsgKind kind, const std::string& text, MsgButtons buttons,
                 MsgButton defaultButton) override {
    FProgress.EndLine();
    return ConsoleMessages::Show(kind, text, buttons, defaultButton);
  }

 private:
  BatchProgress& FProgress;
};

}  // namespace lw
