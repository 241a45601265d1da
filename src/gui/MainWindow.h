#pragma once
// The wizard window: the tab bar with the menus "Datei" and "Extras" and the four pages
// "Ordner", "Dateien", "Layout", "Spalten", the buttons "Zurück"/"Beenden" and
// "Weiter"/"Start...". It owns one listing (TListing) and forwards every command to it and
// to the window-free rules of TWizardModel.

#include <QWidget>

#include <memory>
#include <string>

#include "app/Listing.h"
#include "app/WizardRules.h"
#include "gui/ProgressWindow.h"
#include "platform/OpenFile.h"

class QLabel;
class QMenu;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QTabBar;

namespace lw {

class ColumnsPage;
class FilesPage;
class FolderPage;
class LayoutPage;
class QtMessages;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  /// `messages` null: the window's own Qt message boxes. `settingsFile` is the program's own
  /// settings file (empty: nothing is read or written).
  MainWindow(IMessages* messages, const std::string& settingsFile, QWidget* parent = nullptr);
  ~MainWindow() override;

  /// The command-line part of the start (settings file, "Dir", "SubDirs").
  void Start(const TCommandLine& commandLine);

  TListing& Listing() { return *FListing; }
  TWizardModel& Wizard() { return FWizard; }
  QtSearchProgress& Progress() { return FProgress; }
  FolderPage* Folders() const { return FFolderPage; }
  FilesPage* Files() const { return FFilesPage; }
  LayoutPage* LayoutOptionsPage() const { return FLayoutPage; }
  ColumnsPage* Columns() const { return FColumnsPage; }
  QPushButton* NextButton() const { return FNext; }
  QPushButton* BackButton() const { return FBack; }
  QTabBar* TabBar() const { return FTabs; }
  QMenu* FileMenu() const { return FFileMenu; }
  QMenu* ExtrasMenu() const { return FExtrasMenu; }

  /// Shows page 0..3 and applies the page change rules.
  void ShowPage(int index);
  /// "Weiter" / "Start...", "Zurück" / "Beenden", "Drucken/Speichern...".
  void Next();
  void Back();
  void ExportMenu();
  /// Every page shows the listing's values again (after loading settings).
  void RefreshAll();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildMenus();
  void FillReopenMenu();
  void PageChanged();
  void ShowOptions();
  void ShowHelp();
  void ApplyProgramSettings();

  std::unique_ptr<QtMessages> FOwnMessages;
  IMessages& FMessages;
  QtSearchProgress FProgress;
  DesktopFileLauncher FLauncher;
  std::unique_ptr<TListing> FListing;
  TWizardModel FWizard;

  QTabBar* FTabs = nullptr;
  QStackedWidget* FStack = nullptr;
  FolderPage* FFolderPage = nullptr;
  FilesPage* FFilesPage = nullptr;
  LayoutPage* FLayoutPage = nullptr;
  ColumnsPage* FColumnsPage = nullptr;
  QPushButton* FBack = nullptr;
  QPushButton* FNext = nullptr;
  QLabel* FHowTo = nullptr;
  QMenu* FFileMenu = nullptr;
  QMenu* FReopenMenu = nullptr;
  QMenu* FExtrasMenu = nullptr;
  QAction* FExportAction = nullptr;
  QShortcut* FEscape = nullptr;
  bool FTabUpdating = false;
  bool FPanelSized = false;
  double FPanelShare = 0;
  bool FClosing = false;
};

}  // namespace lw
