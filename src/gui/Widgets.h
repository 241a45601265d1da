#pragma once
// Small building blocks of the windows: accessible names, buttons wired to a slot, and the
// subfolder-depth selector used on the folder page and in the depth dialogs.

#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>

class QRadioButton;
class QSpinBox;

namespace lw {

/// Gives a control its accessible name: the caption without "&" mnemonics.
template <class W>
W* Named(W* widget, const QString& name) {
  QString plain = name;
  plain.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
  widget->setAccessibleName(plain);
  return widget;
}

/// A push button with its caption as accessible name, calling `onClick`.
QPushButton* MakeButton(const QString& caption, QWidget* parent, std::function<void()> onClick);

/// "Keine", "Alle", "Nur bis Ebene" with a number from 1 to 99.
class DepthSelector : public QWidget {
  Q_OBJECT
 public:
  explicit DepthSelector(QWidget* parent, const QString& accessiblePrefix = {});
  /// 0 "Keine", -1 "Alle", else the level.
  std::int32_t FolderDepth() const;
  /// Shows a depth without raising changed().
  void SetFolderDepth(std::int32_t depth);
  /// Enables the radio buttons; the number only with "Nur bis Ebene".
  void SetCtrlsEnabled(bool enabled);

 signals:
  void changed();

 private:
  void UpdateEnabling();
  QRadioButton* FNone;
  QRadioButton* FAll;
  QRadioButton* FLevel;
  QSpinBox* FNumber;
  bool FEnabled = true;
  bool FUpdating = false;
};

}  // namespace lw
