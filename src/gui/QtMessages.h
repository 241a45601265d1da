#pragma once
// The message interface for the windows: Qt message boxes, input boxes and file dialogs with
// the program's German captions. Boxes are modal over the parent window.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "foundation/Messages.h"

namespace lw {

/// Qt text from the program's UTF-8 text, and back.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

class QtMessages : public IMessages {
 public:
  explicit QtMessages(QWidget* parent = nullptr) : FParent(parent) {}
  void SetParent(QWidget* parent) { FParent = parent; }

  /// The German caption of one button ("&Ja", "&Nein", "Abbrechen", ...).
  static QString ButtonCaption(MsgButton button);
  /// The title of a box of that kind ("Information", "Warnung", "Fehler", "Bestätigen").
  static QString KindTitle(MsgKind kind);

  MsgResult Show(MsgKind kind, const std::string& text, MsgButtons buttons,
                 MsgButton defaultButton) override;
  MsgResult ShowWithCheck(MsgKind kind, const std::string& text, MsgButtons buttons,
                          MsgButton defaultButton, const std::string& checkCaption,
                          bool& checked) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial) override;
  std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& initialDir) override;

 private:
  MsgResult Run(MsgKind kind, const std::string& text, MsgButtons buttons,
                MsgButton defaultButton, const std::string* checkCaption, bool* checked);
  std::optional<std::string> FileDialog(const FileDialogRequest& request, bool save);

  QPointer<QWidget> FParent;
};

}  // namespace lw
