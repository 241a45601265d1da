/*
 * Builds the wizard window around one TListing. The constructor wires the listing's callbacks
 * (export dialog, caption, search page, busy state) to this window. It lays out a tab bar whose
 * first two tabs open menus and whose other tabs mirror the page stack, then loads the program
 * settings and refreshes every page. Page changes go through FWizard and then PageChanged, which
 * brings the stack, tab, buttons and export action in line with the wizard's page. The folder
 * page's splitter share is set on the first show and kept on resize, and closing stops the search
 * thread and saves the settings once.
 */
#include "gui/MainWindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ProgramEntry.h"
#include "gui/ColumnsPage.h"
#include "gui/ExportDialog.h"
#include "gui/FilesPage.h"
#include "gui/FolderPage.h"
#include "gui/LayoutPage.h"
#include "gui/OptionsDialog.h"
#include "gui/QtMessages.h"
#include "gui/Widgets.h"
#include "platform/Desktop.h"
#include "platform/FolderCommand.h"

namespace lw {
namespace {

// Offset between a tab index and a page index: tab 2 is page 0, tab 5 is page 3.
constexpr int kMenuTabs = 2;  // "Datei" and "Extras" stand before the pages

// Creates the window's own message boxes only when no IMessages was given. It relies on
// FOwnMessages being declared before FMessages, so the unique_ptr is already constructed when
// FMessages' initializer calls this.
QtMessages* MakeOwnMessages(IMessages* given, std::unique_ptr<QtMessages>& own) {
  if (!given) own = std::make_unique<QtMessages>();
  return own.get();
}

}  // namespace

MainWindow::MainWindow(IMessages* messages, const std::string& settingsFile, QWidget* parent)
    : QWidget(parent),
      FMessages(messages ? *messages : *MakeOwnMessages(messages, FOwnMessages)),
      FProgress(this),
      FListing(std::make_unique<TListing>(FMessages, FProgress, settingsFile)) {
  // The own message object gets this window as parent; a given IMessages is left as it is.
  if (FOwnMessages) FOwnMessages->SetParent(this);
  setWindowTitle(Q(FListing->Caption()));
  setWindowIcon(QIcon::fromTheme(QStringLiteral("listwright"),
                                 style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
  // On the offscreen platform no launcher is set, so the export has no desktop program to open its
  // result with.
  if (!IsOffscreenPlatform()) FListing->Export.Launcher = &FLauncher;
  // The listing calls this to run the export dialog modally; its return value tells the listing
  // whether something was exported.
  FListing->OnShowExportDialog = [this](TExportAssi& assi) {
    ExportDialog dialog(assi, FListing->Export, FListing->PrintTool, FMessages, this, {},
                        &FListing->CommandLine());
    dialog.exec();
    return dialog.Exported();
  };
  FListing->OnCaptionChanged = [this](const std::string& caption) { setWindowTitle(Q(caption)); };
  FListing->Search.OnShowPage = [this](TSearchPage page) {
    // Maps the search's page request to a stack page: Folders is 0, Files is 1, and any other
    // value shows page 3.
    ShowPage(page == TSearchPage::Folders ? 0 : page == TSearchPage::Files ? 1 : 3);
  };
  // "Weiter" stays disabled while the search runs.
  FListing->Search.OnBusy = [this](bool busy) { FNext->setEnabled(!busy); };

  // --- the tab bar with the two menu tabs
  auto* layout = new QVBoxLayout(this);
  FTabs = Named(new QTabBar(this), QStringLiteral("Register"));
  FTabs->setDrawBase(true);
  FTabs->setExpanding(false);
  FTabs->addTab(QStringLiteral("&Datei"));
  FTabs->addTab(QStringLiteral("E&xtras"));
  for (const char* caption : wizard_text::kPageCaptions) {
    const int tab = FTabs->addTab(Q(caption));
    // Tab tooltips count pages from 1: tab 2 gets "Alt+1" and tab 5 gets "Alt+4", matching the
    // shortcuts made below.
    FTabs->setTabToolTip(tab, QStringLiteral("Alt+%1").arg(tab - kMenuTabs + 1));
  }
  FTabs->setStyleSheet(QStringLiteral(
      "QTabBar::tab { padding: 6px 16px; }"
      "QTabBar::tab:selected { background: palette(highlight); color: palette(highlighted-text); }"));
  FTabs->setFocusPolicy(Qt::NoFocus);  // pages are reached with Alt+1..4 or the buttons

  FStack = new QStackedWidget(this);
  FFolderPage = new FolderPage(*FListing, FMessages, FStack);
  FFilesPage = new FilesPage(*FListing, FMessages, FStack);
  FLayoutPage = new LayoutPage(FListing->Layout, FStack);
  FColumnsPage = new ColumnsPage(*FListing, FStack);
  for (QWidget* page : std::initializer_list<QWidget*>{FFolderPage, FFilesPage, FLayoutPage, FColumnsPage})
    FStack->addWidget(page);
  FLayoutPage->OnChanged = [this] { FColumnsPage->Refresh(); };

  // --- the buttons below the pages
  FHowTo = Named(new QLabel(QStringLiteral("<a href=\"#\">Wie auswählen?</a>"), this),
                 QStringLiteral("Wie auswählen?"));
  FHowTo->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(FHowTo, &QLabel::linkActivated, this, [this] { FMessages.Info(HowToSelectFoldersText()); });
  FBack = MakeButton(QStringLiteral("&Beenden"), this, [this] { Back(); });
  FNext = MakeButton(QStringLiteral("&Weiter"), this, [this] { Next(); });
  FBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  FNext->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  FNext->setAutoDefault(false);
  FBack->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FHowTo);
  buttons->addStretch();
  buttons->addWidget(FBack);
  buttons->addWidget(FNext);
  layout->addWidget(FTabs);
  layout->addWidget(FStack, 1);
  layout->addLayout(buttons);

  BuildMenus();
  // FTabUpdating suppresses this handler while code itself sets the current tab, as in PageChanged
  // and the menu branch below.
  connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
    if (FTabUpdating) return;
    if (index < kMenuTabs) {
      // A menu tab opens its menu below it; the page stays.
      FTabUpdating = true;
      // Sets the tab back to the current page's tab, under the guard so ShowPage is not called
      // again.
      FTabs->setCurrentIndex(FWizard.PageIndex() + kMenuTabs);
      FTabUpdating = false;
      QMenu* menu = index == 0 ? FFileMenu : FExtrasMenu;
      // The menu is opened from the event loop, after the tab change has finished, and is placed
      // below the clicked tab.
      QTimer::singleShot(0, this, [this, menu, index] {
        menu->exec(FTabs->mapToGlobal(FTabs->tabRect(index).bottomLeft()));
      });
      return;
    }
    // A page tab shows that page; ShowPage ignores indexes outside 0..3.
    ShowPage(index - kMenuTabs);
  });
  // Alt+1 to Alt+4 show pages 0 to 3 from anywhere in the window.
  for (int i = 0; i < 4; ++i) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)), this);
    connect(shortcut, &QShortcut::activated, this, [this, i] { ShowPage(i); });
  }
  FEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(FEscape, &QShortcut::activated, this, [this] {
    // FEscape is enabled only when EscExit is set (see ApplyProgramSettings); TWizardModel::Escape
    // still decides whether to close.
    if (TWizardModel::Escape(FListing->Program) == TWizardModel::Command::Close) close();
  });

  // --- settings, then the pages show them
  FListing->LoadProgramSettings();
  setWindowTitle(Q(FListing->Caption()));
  ApplyProgramSettings();
  FFolderPage->LoadSourceChoice();
  RefreshAll();
  ShowPage(0);
  resize(1000, 680);
}

// QWidget's destructor would delete the children only after this class's members, FListing among
// them, are already destroyed. Deleting the direct child widgets here, with their signals blocked,
// removes the pages while the listing still exists and keeps their signals from reaching this
// half-destroyed window.
MainWindow::~MainWindow() {
  // The pages refer to the listing: they go first.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->blockSignals(true);
    delete child;
  }
}

void MainWindow::Start(const TCommandLine& commandLine) {
  FListing->InitForm(commandLine);
  RefreshAll();
}

void MainWindow::ApplyProgramSettings() {
  FEscape->setEnabled(FListing->Program.EscExit);
}

void MainWindow::BuildMenus() {
  FFileMenu = new QMenu(this);
  FFileMenu->addAction(QStringLiteral("Einstellungen &zurücksetzen"), this, [this] {
    // Each file command refreshes the pages only when it reports that settings were loaded or
    // reset.
    if (FListing->FileLS.FileNew()) RefreshAll();
  });
  FFileMenu->addAction(QStringLiteral("Einstellungen ö&ffnen..."), QKeySequence::Open, this, [this] {
    if (FListing->FileLS.FileOpenDlg()) RefreshAll();
  });
  FReopenMenu = FFileMenu->addMenu(QStringLiteral("Einstellungen &erneut öffnen"));
  FFileMenu->addAction(QStringLiteral("Einstellungen &speichern"), QKeySequence::Save, this,
                       [this] { FListing->FileLS.FileSave(); });
  FFileMenu->addAction(QStringLiteral("Einstellungen speichern &unter..."), QKeySequence::SaveAs, this,
                       [this] { FListing->FileLS.FileSaveAs(); });
  FFileMenu->addSeparator();
  FExportAction = FFileMenu->addAction(QStringLiteral("&Drucken/Speichern..."), QKeySequence::Print, this,
                                       [this] { ExportMenu(); });
  FFileMenu->addSeparator();
  FFileMenu->addAction(QStringLiteral("&Beenden"), this, [this] { close(); });
  // Short cuts of the menu work while the menu is closed.
  addActions(FFileMenu->actions());
  FListing->FileLS.OnRecentFilesChanged = [this] { FillReopenMenu(); };
  // Filled once now; later the recent-file list refills it through the callback above.
  FillReopenMenu();

  FExtrasMenu = new QMenu(this);
  FExtrasMenu->addAction(QStringLiteral("&Hilfe..."), QKeySequence::HelpContents, this, [this] { ShowHelp(); });
  FExtrasMenu->addSeparator();
  // The periphery of the original program (updates, portable copy, feedback) has no
  // counterpart here; the entries stay visible but disabled.
  FExtrasMenu->addAction(QStringLiteral("&Portable Version erstellen..."))->setEnabled(false);
  FExtrasMenu->addSeparator();
  FExtrasMenu->addAction(QStringLiteral("&Einstellungen..."), this, [this] { ShowOptions(); });
  FExtrasMenu->addSeparator();
  FExtrasMenu->addAction(QStringLiteral("&Nach neuer Version suchen..."))->setEnabled(false);
  FExtrasMenu->addAction(QStringLiteral("&Wünsche/Feedback..."))->setEnabled(false);
  FExtrasMenu->addAction(QStringLiteral("&Info über..."), this, [this] {
    FMessages.Info(std::string(kProgramName) + " " + kProgramVersion +
                   "\n\nDruckt und exportiert Auflistungen von Ordnerinhalten.");
  });
  // Of the Extras menu only its first entry, "Hilfe" with the help key, is made a window shortcut.
  addAction(FExtrasMenu->actions().first());
}

// Rebuilds the "erneut öffnen" submenu from the recent-file list.
void MainWindow::FillReopenMenu() {
  // An entry may be the one being triggered (a reopened file refreshes this menu): the old
  // entries go once control is back in the event loop.
  for (QAction* action : FReopenMenu->actions()) {
    FReopenMenu->removeAction(action);
    action->deleteLater();
  }
  const auto& files = FListing->FileLS.FileNames();
  int number = 1;
  for (const std::string& file : files) {
    // A literal '&' in a path is doubled so it is not taken as a mnemonic; the first entry becomes
    // "&1: <path>", so Alt+1 in the menu picks it.
    QString caption = QStringLiteral("&%1: %2").arg(number++).arg(Q(file).replace('&', QStringLiteral("&&")));
    FReopenMenu->addAction(caption, this, [this, file] {
      if (FListing->FileLS.FileOpen(file)) RefreshAll();
    });
  }
  if (!files.empty()) {
    FReopenMenu->addSeparator();
    FReopenMenu->addAction(QStringLiteral("Liste leeren..."), this,
                           [this] { FListing->FileLS.ClearRecentFiles(); });
  }
  // With no recent files the submenu stays but is disabled, without the separator and "Liste
  // leeren...".
  FReopenMenu->setEnabled(!files.empty());
}

void MainWindow::RefreshAll() {
  FFolderPage->Refresh();
  FFilesPage->Refresh();
  FLayoutPage->Refresh();
  FColumnsPage->Refresh();
  FillReopenMenu();
}

void MainWindow::ShowPage(int index) {
  // Indexes outside the four pages are ignored.
  if (index < 0 || index > 3) return;
  FWizard.SetPage(static_cast<TWizardPage>(index));
  PageChanged();
}

// Brings the widgets in line with FWizard's current page. On the last page "Weiter" becomes
// "Start..." and on the first page "Zurück" becomes "Beenden".
void MainWindow::PageChanged() {
  FStack->setCurrentIndex(FWizard.PageIndex());
  FExportAction->setEnabled(FWizard.ExportEnabled());
  FHowTo->setVisible(FWizard.HowToSelectVisible());
  const bool last = FWizard.Page() == TWizardPage::Columns;
  FNext->setText(last ? QStringLiteral("&Start...") : QStringLiteral("&Weiter"));
  Named(FNext, FNext->text());
  FNext->setIcon(style()->standardIcon(last ? QStyle::SP_MediaPlay : QStyle::SP_ArrowForward));
  const bool first = FWizard.Page() == TWizardPage::Folders;
  FBack->setText(first ? QStringLiteral("&Beenden") : QStringLiteral("&Zurück"));
  Named(FBack, FBack->text());
  FBack->setIcon(style()->standardIcon(first ? QStyle::SP_DialogCloseButton : QStyle::SP_ArrowBack));
  // The tab is set under FTabUpdating so the tab handler does not call ShowPage again.
  FTabUpdating = true;
  FTabs->setCurrentIndex(FWizard.PageIndex() + kMenuTabs);
  FTabUpdating = false;
}

void MainWindow::Next() {
  // FWizard decides the step: another page, the export on the last page, or nothing for any other
  // command.
  switch (FWizard.Next()) {
    case TWizardModel::Command::ShowPage: PageChanged(); break;
    case TWizardModel::Command::Export: ExportMenu(); break;
    default: break;
  }
}

void MainWindow::Back() {
  // "Beenden" on the first page may ask for confirmation through FMessages, depending on the
  // program settings, before it closes.
  switch (FWizard.Back(FMessages, FListing->Program)) {
    case TWizardModel::Command::ShowPage: PageChanged(); break;
    case TWizardModel::Command::Close: close(); break;
    default: break;
  }
}

void MainWindow::ExportMenu() {
  // "Weiter" is disabled during the export so it cannot start a second one, and is enabled again
  // afterwards.
  if (!FWizard.ExportEnabled()) return;
  FNext->setEnabled(false);
  FListing->ExportMenu();
  FNext->setEnabled(true);
}

void MainWindow::ShowOptions() {
  // Command stored for the folder context menu entry: this program with "Dir=%f". The three
  // callbacks let the model read, install and remove that entry under kFolderCmdKey.
  const std::vector<std::string> command = {ProgramPath("listwright"), "Dir=%f"};
  TOptionsModel model(FMessages, {[] { return FolderCmdGetCaption(kFolderCmdKey); },
                                  [command](const std::string& caption) {
                                    return FolderCmdInstall(kFolderCmdKey, caption, command);
                                  },
                                  [] { return FolderCmdRemove(kFolderCmdKey); }});
  OptionsDialog dialog(model, FListing->Program, kProgramName, this);
  // "Übernehmen" applies and saves like "OK" while the dialog stays open.
  dialog.OnApplied = [this] {
    ApplyProgramSettings();
    FListing->SaveSettings();
  };
  dialog.OnHelp = [this] { ShowHelp(); };
  if (dialog.exec() != QDialog::Accepted) return;
  ApplyProgramSettings();
  FListing->SaveSettings();
}

void MainWindow::ShowHelp() {
  // The help file is expected in the program's folder; if it is missing, an error message is shown
  // and nothing is opened.
  const QString folder = QFileInfo(Q(ProgramPath("listwright"))).absolutePath();
  const QString help = folder + QStringLiteral("/Hilfe.chm");
  if (!QFileInfo::exists(help)) {
    FMessages.Error("Die Hilfedatei \"" + S(help) + "\" existiert nicht.");
    return;
  }
  FLauncher.Open(S(help));
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The splitter is sized only on the first show, when it has its real width.
  if (FPanelSized) return;
  FPanelSized = true;
  QSplitter* splitter = FFolderPage->Splitter();
  const int total = splitter->width();
  // Example: total 900 and left 300 give FPanelShare 1/3. The right side keeps at least 1 pixel.
  const int left = InitialDirPanelWidth(FListing->Program.GbDirSelWidth, width());
  splitter->setSizes({left, std::max(1, total - left)});
  // A zero width leaves FPanelShare at 0, which turns off the resize handling below.
  FPanelShare = total > 0 ? static_cast<double>(left) / total : 0;
  // Dragging the splitter updates the share that later resizes keep.
  connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
    if (splitter->width() > 0) FPanelShare = static_cast<double>(splitter->sizes().value(0)) / splitter->width();
  });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Nothing happens before the first show or while no share is known.
  if (!FPanelSized || FPanelShare <= 0) return;
  QSplitter* splitter = FFolderPage->Splitter();
  const int total = splitter->width();
  // The left width follows the stored share, bounded by the minimum width for the folder panel.
  const int left = ResizedDirPanelWidth(FPanelShare, total, TProgramSettings::kMinDirSelWidth, width());
  splitter->setSizes({left, std::max(1, total - left)});
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // FClosing makes the saving run only once even if several close events arrive; the event is
  // accepted every time.
  if (!FClosing) {
    FClosing = true;
    // The search thread is stopped before the settings are saved.
    FListing->Search.TerminateSearchThread();
    FFolderPage->SaveSourceChoice();
    // The panel width is stored only if it was ever sized on show.
    if (FPanelSized) FListing->Program.GbDirSelWidth = FFolderPage->Splitter()->sizes().value(0);
    FListing->SaveSettings();
  }
  event->accept();
}

}  // namespace lw
