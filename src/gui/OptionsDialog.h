#pragma once
// The program options dialog "Einstellungen" over TOptionsModel.

#include <QDialog>

#include "app/WizardRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lw {

class DepthSelector;

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  OptionsDialog(TOptionsModel& model, TProgramSettings& settings, const std::string& programName,
                QWidget* parent);
  void accept() override;

 private:
  void Show();
  TOptionsModel& FModel;
  TProgramSettings& FSettings;
  std::string FProgramName;
  bool FUpdating = false;
  QCheckBox* FCmdEnabled;
  QLineEdit* FCaption;
  QPushButton* FStandard;
  DepthSelector* FParamDepth;
  DepthSelector* FDropDepth;
  QCheckBox* FEscExit;
  QCheckBox* FConfirmExit;
  QSpinBox* FDirRealDepth;
};

}  // namespace lw
