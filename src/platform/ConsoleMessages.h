#pragma once
// Messages of a run without a window: every text goes to standard error unchanged, every
// question gets the default answer its caller names, and input or file dialogs are cancelled.

#include <cstdio>

#include "foundation/Messages.h"

namespace lw {

class ConsoleMessages : public IMessages {
 public:
  explicit ConsoleMessages(std::FILE* out = stderr) : FOut(out) {}

  MsgResult Show(MsgKind kind, const std::string& text, MsgButtons buttons,
                 MsgButton defaultButton) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial) override;
  std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& initialDir) override;

  /// True once an error or warning was shown, or a question was answered with something
  /// other than Yes/OK: batch mode turns this into its exit code.
  bool ProblemReported() const { return FProblem; }

 private:
  std::FILE* FOut;
  bool FProblem = false;
};

}  // namespace lw
