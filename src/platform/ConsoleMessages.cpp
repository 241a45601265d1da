#include "platform/ConsoleMessages.h"

#include "foundation/TextEncoding.h"

namespace lw {

MsgResult ConsoleMessages::Show(MsgKind kind, const std::string& text, MsgButtons buttons,
                                MsgButton defaultButton) {
  // Messages name files, and file names are bytes: the terminal gets valid UTF-8.
  std::string shown = text;
  MakeValidUtf8(shown);
  std::fputs(shown.c_str(), FOut);
  std::fputc('\n', FOut);
  std::fflush(FOut);
  if (kind == MsgKind::Error || kind == MsgKind::Warning) FProblem = true;
  // A default the box does not offer would be an answer nobody could give: fall back to the
  // most cautious button the box has.
  MsgResult answer = defaultButton;
  if (!(buttons & defaultButton)) {
    for (MsgButton b : {mbCancel, mbNo, mbAbort, mbOK, mbYes})
      if (buttons & b) {
        answer = b;
        break;
      }
  }
  if (kind == MsgKind::Confirmation && answer != mbYes && answer != mbOK) FProblem = true;
  return answer;
}

std::optional<std::string> ConsoleMessages::InputBox(const std::string&, const std::string&,
                                                     const std::string&) {
  return std::nullopt;
}

std::optional<std::string> ConsoleMessages::OpenFileName(const FileDialogRequest&) {
  return std::nullopt;
}

std::optional<std::string> ConsoleMessages::SaveFileName(const FileDialogRequest&) {
  return std::nullopt;
}

std::optional<std::string> ConsoleMessages::ChooseFolder(const std::string&, const std::string&) {
  return std::nullopt;
}

}  // namespace lw
