#pragma once
// The program options dialog "Einstellungen" over TOptionsModel.

#include <QDialog>

#include <functional>

#include "app/WizardRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lw {

class DepthSelector;

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  OptionsDialog(TOptionsModel& model, TProgramSettings& settings, const std::string& programName,
                QWidget* parent);
  void accept() override;
  void done(int result) override;

  /// "Übernehmen" took the values into the program settings (the dialog stays open): the
  /// owner applies and saves them as after "OK".
  std::function<void()> OnApplied;
  /// "Hilfe": the owner shows the program's help.
  std::function<void()> OnHelp;

  QTabWidget* Pages() const { return FPages; }

 private:
  void Show();
  /// The values of the controls into the model.
  void TakeValues();
  /// "OK" and "Übernehmen": false when the dialog must stay as it is.
  bool Commit();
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
  QTabWidget* FPages;
  QPushButton* FHelp;
};

}  // namespace lw
