#pragma once
// The page "Dateien": file masks with the template choice and the group editor, the
// attribute grid with its warning, the size limits with their unit labels and the date
// window. The values live in TListing (Filters, MaskChoice, FileExtensions).

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

namespace lw {

class TListing;
class IMessages;

class FilesPage : public QWidget {
  Q_OBJECT
 public:
  FilesPage(TListing& listing, IMessages& messages, QWidget* parent);
  /// Shows the listing's values.
  void Refresh();

  QLineEdit* SizeMinEdit() const { return FSizeMinValue; }
  QLabel* SizeMinLabel() const { return FSizeMinLabel; }
  QCheckBox* SizeMinCheck() const { return FSizeMin; }
  QCheckBox* SizeMaxCheck() const { return FSizeMax; }
  QLineEdit* SizeMaxEdit() const { return FSizeMaxValue; }
  QLabel* AttributeWarning() const { return FWarning; }
  QButtonGroup* AttributeRow(int i) const { return FAttributes[static_cast<size_t>(i)]; }
  QComboBox* TemplateChoice() const { return FTemplate; }

 private:
  void RefreshMasks();
  void UpdateWarning();
  void UpdateDateEnabling();
  void UpdateSizeLabels();
  void SizeEdited(QLineEdit* edit, QString& last);
  void EditGroups();
  void StoreDates();

  TListing& FListing;
  IMessages& FMessages;
  bool FUpdating = false;
  QLineEdit* FInclude;
  QComboBox* FTemplate;
  QLineEdit* FExclude;
  std::array<QButtonGroup*, 10> FAttributes{};
  QLabel* FWarning;
  QLabel* FWarningIcon;
  QCheckBox* FSizeMin;
  QLineEdit* FSizeMinValue;
  QLabel* FSizeMinLabel;
  QCheckBox* FSizeMax;
  QLineEdit* FSizeMaxValue;
  QLabel* FSizeMaxLabel;
  QString FLastMin, FLastMax;
  QComboBox* FDateType;
  QRadioButton* FPeriod;
  QSpinBox* FPeriodValue;
  QComboBox* FPeriodType;
  QRadioButton* FRange;
  QCheckBox* FDateMinUse;
  QDateEdit* FDateMin;
  QTimeEdit* FTimeMin;
  QLabel* FUhrMin;
  QCheckBox* FDateMaxUse;
  QDateEdit* FDateMax;
  QTimeEdit* FTimeMax;
  QLabel* FUhrMax;
};

}  // namespace lw
