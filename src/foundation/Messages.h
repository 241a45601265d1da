#pragma once
// Every message box, question, input box and file dialog of the program goes through
// IMessages: the Qt windows, the console of batch mode and the scripted answers of the tests
// implement it. Components receive it from their owner; none reaches for a global one.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lw {

enum class MsgKind { Information, Warning, Error, Confirmation };

/// Buttons of a message box; combine with |.
enum MsgButton : unsigned {
  mbNone = 0,
  mbOK = 1u << 0,
  mbCancel = 1u << 1,
  mbYes = 1u << 2,
  mbNo = 1u << 3,
  mbRetry = 1u << 4,
  mbAbort = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbYesToAll = 1u << 8,
  mbNoToAll = 1u << 9,
};
using MsgButtons = unsigned;

/// The answer of a message box: the button pressed, or mbCancel when the box was closed.
using MsgResult = MsgButton;

struct FileDialogRequest {
  std::string Title;
  std::string InitialDir;
  std::string FileName;
  /// Filter pairs as the user sees them: {"Textdateien (*.txt)", "*.txt"}, ...
  std::vector<std::pair<std::string, std::string>> Filters;
  int FilterIndex = 0;
  std::string DefaultExt;
  bool OverwritePrompt = true;
};

class IMessages {
 public:
  virtual ~IMessages() = default;

  /// Shows a message box. DefaultButton is what Enter picks, and what a non-interactive
  /// implementation answers.
  virtual MsgResult Show(MsgKind kind, const std::string& text, MsgButtons buttons,
                         MsgButton defaultButton) = 0;
  /// A message box with a check box below the text (such as "Nicht mehr anzeigen");
  /// `checked` is the box's state before and after. Without a user the box stays as it was.
  virtual MsgResult ShowWithCheck(MsgKind kind, const std::string& text, MsgButtons buttons,
                                  MsgButton defaultButton, const std::string& checkCaption,
                                  bool& checked) {
    (void)checkCaption;
    (void)checked;
    return Show(kind, text, buttons, defaultButton);
  }
  /// Asks for one line of text; nothing when cancelled.
  virtual std::optional<std::string> InputBox(const std::string& caption,
                                              const std::string& prompt,
                                              const std::string& initial) = 0;
  virtual std::optional<std::string> OpenFileName(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFileName(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                  const std::string& initialDir) = 0;

  // Shorthands for the common boxes.
  void Info(const std::string& text) { Show(MsgKind::Information, text, mbOK, mbOK); }
  void Warning(const std::string& text) { Show(MsgKind::Warning, text, mbOK, mbOK); }
  void Error(const std::string& text) { Show(MsgKind::Error, text, mbOK, mbOK); }
  /// Yes/No question; true for Yes.
  bool Ask(const std::string& text, MsgButton defaultButton = mbYes) {
    return Show(MsgKind::Confirmation, text, mbYes | mbNo, defaultButton) == mbYes;
  }
};

/// Records every message and answers from a script: the tests' implementation.
class ScriptedMessages : public IMessages {
 public:
  struct Record {
    enum class Type { Message, Input, OpenFile, SaveFile, Folder } type = Type::Message;
    MsgKind kind = MsgKind::Information;
    std::string text;  // message text, input prompt or dialog title
    MsgButtons buttons = mbNone;
  };

  /// Answers used in order; when they run out, messages get their default button and the
  /// dialogs are cancelled.
  std::deque<MsgResult> Answers;
  std::deque<std::optional<std::string>> TextAnswers;
  /// States the user leaves a message's check box in, used in order.
  std::deque<bool> CheckAnswers;
  std::vector<Record> Records;

  MsgResult Show(MsgKind kind, const std::string& text, MsgButtons buttons,
                 MsgButton defaultButton) override {
    Records.push_back({Record::Type::Message, kind, text, buttons});
    if (Answers.empty()) return defaultButton;
    const MsgResult answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  MsgResult ShowWithCheck(MsgKind kind, const std::string& text, MsgButtons buttons,
                          MsgButton defaultButton, const std::string& checkCaption,
                          bool& checked) override {
    const MsgResult answer = Show(kind, text + "|" + checkCaption, buttons, defaultButton);
    if (!CheckAnswers.empty()) {
      checked = CheckAnswers.front();
      CheckAnswers.pop_front();
    }
    return answer;
  }
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string&) override {
    Records.push_back({Record::Type::Input, MsgKind::Information, caption + "|" + prompt});
    return NextText();
  }
  std::optional<std::string> OpenFileName(const FileDialogRequest& r) override {
    Records.push_back({Record::Type::OpenFile, MsgKind::Information, r.Title});
    return NextText();
  }
  std::optional<std::string> SaveFileName(const FileDialogRequest& r) override {
    Records.push_back({Record::Type::SaveFile, MsgKind::Information, r.Title});
    return NextText();
  }
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string&) override {
    Records.push_back({Record::Type::Folder, MsgKind::Information, title});
    return NextText();
  }

  /// Texts of all message boxes shown so far.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& r : Records)
      if (r.type == Record::Type::Message) out.push_back(r.text);
    return out;
  }

 private:
  std::optional<std::string> NextText() {
    if (TextAnswers.empty()) return std::nullopt;
    auto answer = TextAnswers.front();
    TextAnswers.pop_front();
    return answer;
  }
};

}  // namespace lw
