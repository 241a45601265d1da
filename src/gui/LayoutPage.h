#pragma once
// The page "Layout": the three layouts with the tree symbols and "Leere Ordner ausgeben", and
// the group "Kopf-/Fußzeile". The values live in TLayoutOptions; the enabling rules in
// LayoutPageEnabling.

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lw {

struct TLayoutOptions;

class LayoutPage : public QWidget {
  Q_OBJECT
 public:
  LayoutPage(TLayoutOptions& options, QWidget* parent);
  void Refresh();
  /// The layout changed (the columns page shows or hides its note).
  std::function<void()> OnChanged;

 private:
  void Store();
  void UpdateEnabling();

  TLayoutOptions& FOptions;
  bool FUpdating = false;
  QRadioButton* FList;
  QRadioButton* FFoldersOnly;
  QRadioButton* FTree;
  QLineEdit* FLevelSymbol;
  QLineEdit* FDirSymbol;
  QLineEdit* FDirLastSymbol;
  QPushButton* FSymbolButtons[3];
  QCheckBox* FShowEmptyDirs;
  QCheckBox* FGroupHeader;
  QCheckBox* FFileCount;
  QCheckBox* FDirSize;
  QCheckBox* FDirSizeNice;
  QRadioButton* FCountOwn;
  QRadioButton* FCountToLevel;
  QRadioButton* FCountAll;
  QCheckBox* FVolumeName;
  QCheckBox* FCsvCols;
  QCheckBox* FFooterCount;
  QCheckBox* FFooterSize;
};

}  // namespace lw
