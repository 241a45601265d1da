/*
 * Tests the main wizard window and the Qt message box by driving them with Qt Test. Each Wizard
 * fixture opens a MainWindow on a temporary settings file with scripted messages. Tests click,
 * type, drop and use the clipboard on its pages, then read back the listing model, the settings
 * file and the recorded messages. Modal dialogs block the call that opens them, so tests reach
 * them through zero-delay timers, queued connections or a polling timer that run inside the modal
 * loop. Buttons and menu actions are found by caption without mnemonic ampersands.
 */
#include "gui/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "foundation/LmIni.h"
#include "gui/ColumnsPage.h"
#include "gui/ExportDialog.h"
#include "gui/FilesPage.h"
#include "gui/FolderPage.h"
#include "gui/OptionsDialog.h"
#include "gui/QtMessages.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Only buttons visible relative to root count, so a hidden button with the same name is passed
// over.
QPushButton* FindButton(QWidget* root, const QString& accessibleName) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->accessibleName() == accessibleName && b->isVisibleTo(root)) return b;
  return nullptr;
}

// Searches depth-first through submenus, so an entry in a submenu is found from the top menu. A
// submenu's own caption is checked before its entries.
QAction* FindAction(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions()) {
    QString text = a->text();
    if (text.remove('&') == caption) return a;
    if (a->menu())
      if (QAction* inner = FindAction(a->menu(), caption)) return inner;
  }
  return nullptr;
}

struct Wizard {
  test::TestDir dir;
  ScriptedMessages messages;
  // Members are initialised in declaration order, so the window must follow messages and
  // settingsFile, which it is built from.
  std::string settingsFile = dir / "Settings.ini";
  MainWindow window{&messages, settingsFile};
  Wizard() {
    window.show();
    // Lets the shown window lay out before tests look at it.
    QApplication::processEvents();
  }
  // One string per row, "column 0|column 1", for example "/tmp/x|Alle".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    QTreeWidget* list = window.Folders()->List();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows.push_back(S(list->topLevelItem(i)->text(0)) + "|" + S(list->topLevelItem(i)->text(1)));
    return rows;
  }
  void GoToColumns() {
    // Three clicks on Next lead from the first page to the columns page.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(window.NextButton(), Qt::LeftButton);
  }
};

// Checks the German button captions, that the "Nicht mehr anzeigen" box state reaches the caller,
// and that Esc gives Abbrechen.
TEST(QtMessagesBox, GermanButtonsAndTheCheckBoxReachTheCaller) {
  QtMessages messages;
  QString buttons;
  // ShowWithCheck runs a modal box and only returns once it is answered. This timer fires inside
  // its loop to inspect and answer it.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Records the button captions in the box's order, mnemonics included.
    for (QAbstractButton* b : box->buttons()) buttons += b->text() + ";";
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Nicht mehr anzeigen"));
    box->checkBox()->setChecked(true);
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QStringLiteral("&Ja")) b->click();
  });
  bool checked = false;
  EXPECT_EQ(messages.ShowWithCheck(MsgKind::Confirmation, "Programm beenden?", mbYes | mbNo, mbYes,
                                   "Nicht mehr anzeigen", checked),
            mbYes);
  // The check box state comes back through the reference argument.
  EXPECT_TRUE(checked);
  EXPECT_EQ(buttons, QStringLiteral("&Ja;&Nein;"));

  // Esc answers "Abbrechen" where the box has it.
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  // Esc gives mbCancel even though the default button is mbYes.
  EXPECT_EQ(messages.Show(MsgKind::Warning, "?", mbYes | mbNo | mbCancel, mbYes), mbCancel);
}

TEST(WizardWindow, PagesAndButtonsFollowTheWizard) {
  Wizard w;
  // Six tabs, including the menu tabs in front of the pages.
  EXPECT_EQ(w.window.TabBar()->count(), 6);
  EXPECT_EQ(w.window.TabBar()->tabText(2), QStringLiteral("Ordner"));
  // On the first page the Back button serves as Beenden.
  EXPECT_EQ(w.window.BackButton()->accessibleName(), QStringLiteral("Beenden"));
  EXPECT_EQ(w.window.NextButton()->accessibleName(), QStringLiteral("Weiter"));
  w.GoToColumns();
  EXPECT_EQ(w.window.Wizard().Page(), TWizardPage::Columns);
  EXPECT_EQ(w.window.NextButton()->accessibleName(), QStringLiteral("Start..."));
  EXPECT_EQ(w.window.BackButton()->accessibleName(), QStringLiteral("Zurück"));
  // The columns page is tab 5, two places after its page number (ShowPage(3)), just as Files is
  // tab 3 for ShowPage(1).
  EXPECT_EQ(w.window.TabBar()->currentIndex(), 5);
  // A click on the tab "Dateien" shows that page.
  w.window.TabBar()->setCurrentIndex(3);
  EXPECT_EQ(w.window.Wizard().Page(), TWizardPage::Files);
  // Every button and input has an accessible name.
  for (QWidget* widget : w.window.findChildren<QWidget*>()) {
    // Skips the inner parts of compound controls, which have no caption of their own.
    const QObject* parent = widget->parent();
    if (parent && (parent->inherits("QLineEdit") || parent->inherits("QAbstractSpinBox") ||
                   parent->inherits("QComboBox")))
      continue;  // the parts of a compound control
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)) {
      EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    }
  }
}

TEST(WizardWindow, TypedPathIsAddedOnceWithEnter) {
  Wizard w;
  const std::string folder = w.dir.MakeDir("x");
  QLineEdit* edit = w.window.Folders()->PathEdit();
  edit->setFocus();
  // Typed with a trailing slash. The row shows the folder without it, while the duplicate message
  // below quotes the text as typed.
  QTest::keyClicks(edit, Q(folder + "/"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(w.Rows(), std::vector<std::string>{folder + "|Alle"});
  EXPECT_TRUE(edit->text().isEmpty());
  // Adding a new folder raises no message.
  EXPECT_TRUE(w.messages.Records.empty());

  QTest::keyClicks(edit, Q(folder + "/"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(w.Rows().size(), 1u);
  // The second Enter adds no row and raises exactly one message.
  ASSERT_EQ(w.messages.Texts().size(), 1u);
  EXPECT_EQ(w.messages.Texts()[0], "Der Ordner \"" + folder +
                                       "/\" ist bereits in der Liste enthalten und wird daher "
                                       "nicht erneut in die Liste eingefügt.");
}

// Of four dropped URLs, only the two local folders become rows. The file and the https URL are
// left out without a message.
TEST(WizardWindow, DroppedUriListAddsTheLocalFolders) {
  Wizard w;
  const std::string a = w.dir.MakeDir("a"), b = w.dir.MakeDir("b");
  const std::string file = w.dir.WriteFile("datei.txt", "x");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Q(a)), QUrl::fromLocalFile(Q(file)), QUrl::fromLocalFile(Q(b)),
                QUrl(QStringLiteral("https://example.org/c"))});
  QWidget* viewport = w.window.Folders()->List()->viewport();
  // A drop is only delivered after an accepted drag enter, so that is checked first; both events
  // are sent by hand.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(w.Rows(), (std::vector<std::string>{a + "|Alle", b + "|Alle"}));
  EXPECT_TRUE(w.messages.Records.empty());
}

TEST(WizardWindow, ClipboardFileListAddsItsLocalEntries) {
  Wizard w;
  const std::string a = w.dir.MakeDir("a");
  const std::string file = w.dir.WriteFile("kopiert.txt", "x");
  auto* data = new QMimeData;  // the clipboard takes it over
  data->setUrls({QUrl::fromLocalFile(Q(a)), QUrl(QStringLiteral("https://example.org/b")),
                 QUrl::fromLocalFile(Q(file))});
  QApplication::clipboard()->setMimeData(data);
  // Picks the clipboard as the source before "Ordner hinzufügen" reads it.
  for (QRadioButton* r : w.window.Folders()->findChildren<QRadioButton*>())
    if (r->accessibleName() == QStringLiteral("Aus Zwischenablage")) r->click();
  QTest::mouseClick(FindButton(w.window.Folders(), QStringLiteral("Ordner hinzufügen")), Qt::LeftButton);
  // A copied file becomes an entry too (the search reports it later); other URLs do not.
  EXPECT_EQ(w.Rows(), (std::vector<std::string>{a + "|Alle", file + "|Alle"}));
  // Clears the shared clipboard so later tests do not see these URLs.
  QApplication::clipboard()->clear();
}

TEST(WizardWindow, AttributeWarningShowsWhileAnAttributeIsSet) {
  Wizard w;
  w.window.ShowPage(1);
  FilesPage* page = w.window.Files();
  EXPECT_FALSE(page->AttributeWarning()->isVisible());
  // Row 1 is "Versteckt" and button 1 is "Ja", which stores 1 in Attributes[1].
  QTest::mouseClick(page->AttributeRow(1)->button(1), Qt::LeftButton);  // "Versteckt": Ja
  EXPECT_TRUE(page->AttributeWarning()->isVisible());
  EXPECT_EQ(w.window.Listing().Filters.Attributes[1], 1);
  // After Ignorieren the warning is hidden. "Alle Nein" sets every attribute again, so the warning
  // comes back.
  QTest::mouseClick(FindButton(page, QStringLiteral("Ignorieren")), Qt::LeftButton);
  EXPECT_FALSE(page->AttributeWarning()->isVisible());
  QTest::mouseClick(FindButton(page, QStringLiteral("Alle Nein")), Qt::LeftButton);
  EXPECT_TRUE(page->AttributeWarning()->isVisible());
}

TEST(WizardWindow, SizeFieldShowsTheLargestUnitAndRefusesOverflow) {
  Wizard w;
  w.window.ShowPage(1);
  FilesPage* page = w.window.Files();
  QTest::mouseClick(page->SizeMinCheck(), Qt::LeftButton);
  ASSERT_TRUE(page->SizeMinEdit()->isEnabled());
  QTest::keyClicks(page->SizeMinEdit(), QStringLiteral("1572864"));
  // 1572864 is 1.5 × 1048576, shown as "1,5 MB" with the German decimal comma, while the filter
  // keeps the raw byte count.
  EXPECT_EQ(page->SizeMinLabel()->text(), QStringLiteral("Bytes = 1,5 MB"));
  EXPECT_EQ(w.window.Listing().Filters.FileSizeMinValue, "1572864");
  page->SizeMinEdit()->clear();
  // Twenty nines (about 1e20) exceed even an unsigned 64-bit value (about 1.8e19), so the edit
  // must not take the whole text.
  QTest::keyClicks(page->SizeMinEdit(), QStringLiteral("99999999999999999999"));
  EXPECT_NE(page->SizeMinEdit()->text(), QStringLiteral("99999999999999999999"));
  QTest::keyClicks(page->SizeMinEdit(), QStringLiteral("x"));  // digits only
  EXPECT_FALSE(page->SizeMinEdit()->text().contains('x'));
}

TEST(WizardWindow, MinimumAboveMaximumStopsTheSearchOnTheFilesPage) {
  Wizard w;
  w.window.Listing().FolderEditor.AddFolder(w.dir.MakeDir("daten"), -1);
  w.window.ShowPage(1);
  FilesPage* page = w.window.Files();
  QTest::mouseClick(page->SizeMinCheck(), Qt::LeftButton);
  QTest::mouseClick(page->SizeMaxCheck(), Qt::LeftButton);
  QTest::keyClicks(page->SizeMinEdit(), QStringLiteral("200"));
  QTest::keyClicks(page->SizeMaxEdit(), QStringLiteral("100"));
  // Moves to the columns page, where Next starts the search.
  w.window.ShowPage(3);
  QTest::mouseClick(w.window.NextButton(), Qt::LeftButton);
  ASSERT_EQ(w.messages.Texts().size(), 1u);
  EXPECT_EQ(w.messages.Texts()[0],
            "Die Größenangabe unter \"Größe | Größer als\" muss kleiner sein, als die Angabe "
            "unter \"Größe | Kleiner als\".");
  // The check runs when the search starts and sends the user back to the files page, tab 3.
  EXPECT_EQ(w.window.Wizard().Page(), TWizardPage::Files);
  EXPECT_EQ(w.window.TabBar()->currentIndex(), 3);
}

TEST(WizardWindow, ExifFilterShowsTheExifColumnsAndLayoutShowsTheNote) {
  Wizard w;
  w.window.ShowPage(3);
  ColumnsPage* page = w.window.Columns();
  QTest::keyClicks(page->AvailableSearch(), QStringLiteral("EXIF"));
  QTreeWidget* list = page->AvailableList();
  // Typing "EXIF" leaves ten available columns, all in the group "Bilder EXIF".
  ASSERT_EQ(list->topLevelItemCount(), 10);
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    EXPECT_EQ(list->topLevelItem(i)->text(1), QStringLiteral("Bilder EXIF"));
  EXPECT_FALSE(page->Note()->isVisible());
  w.window.Listing().Layout.ListStyle = TListLayout::Tree;
  // The layout was changed directly in the model, so Refresh is called to bring the page up to
  // date.
  page->Refresh();
  EXPECT_TRUE(page->Note()->isVisible());
}

TEST(WizardWindow, SortMenuMarksTheSelectedChosenColumn) {
  Wizard w;
  w.window.ShowPage(3);
  QTreeWidget* chosen = w.window.Columns()->ChosenList();
  // Row 1 of the default columns is the byte-size column, which the sort menu then applies to.
  ASSERT_EQ(chosen->topLevelItemCount(), 4);  // the default columns
  chosen->topLevelItem(1)->setSelected(true);
  QPushButton* sort = FindButton(w.window.Columns(), QStringLiteral("Sortieren nach"));
  ASSERT_TRUE(sort && sort->isEnabled() && sort->menu());
  FindAction(sort->menu(), QStringLiteral("Abzeigend Z-A"))->trigger();
  EXPECT_EQ(w.window.Listing().Columns.SortField(), fstFileSizeBytes);
  EXPECT_FALSE(w.window.Listing().Columns.SortAsc());
  // The sorted column's caption carries the sort mark after three spaces.
  EXPECT_EQ(chosen->topLevelItem(1)->text(0), QStringLiteral("Größe in Bytes   ***Sortiert Z-A***"));
  FindAction(sort->menu(), QStringLiteral("Unsortiert (schneller)"))->trigger();
  EXPECT_EQ(w.window.Listing().Columns.SortField(), fstNone);
}

// Leaving through the Back button with "Nicht mehr anzeigen" ticked closes the window and stores
// HideExitMsg.
TEST(WizardWindow, ExitWithDontShowAgainStoresTheChoice) {
  Wizard w;
  w.messages.Answers = {mbYes};
  w.messages.CheckAnswers = {true};
  QTest::mouseClick(w.window.BackButton(), Qt::LeftButton);
  EXPECT_FALSE(w.window.isVisible());
  ASSERT_EQ(w.messages.Texts().size(), 1u);
  // The scripted messages record a question with a check box as "text|check box caption".
  EXPECT_EQ(w.messages.Texts()[0], "Programm beenden?|Nicht mehr anzeigen");
  TLmIni ini(w.settingsFile);
  // Turned off because this TLmIni is only used to read the stored choice.
  ini.SaveAtFree = false;
  EXPECT_TRUE(ini.ReadBool("Settings", "HideExitMsg", false));
}

TEST(WizardWindow, EscDuringTheSearchCancelsWithoutMessageOrExport) {
  Wizard w;
  w.dir.WriteFile("daten/eins.txt", "1");
  w.window.Listing().FolderEditor.AddFolder(w.dir / "daten", -1);
  w.window.ShowPage(3);
  bool opened = false;
  // Queued, so the handler runs from the event loop once the progress window is open, rather than
  // inside the signal's emitter.
  QObject::connect(
      &w.window.Progress(), &QtSearchProgress::windowOpened, &w.window.Progress(),
      [&](ProgressWindow* window) {
        opened = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Fortschritt"));
        QTest::keyClick(window, Qt::Key_Escape);
      },
      Qt::QueuedConnection);
  // On the columns page, Next starts the search and returns only after it has ended.
  QTest::mouseClick(w.window.NextButton(), Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(w.messages.Records.empty());  // no message, no save dialog
  // Esc stopped only the search: the program keeps running and Next is usable again.
  EXPECT_TRUE(w.window.isVisible());        // Esc stopped the search, not the program
  EXPECT_TRUE(w.window.NextButton()->isEnabled());
}

// Runs a real search on a folder with a subfolder and exports the result as CSV through the export
// window that follows.
TEST(WizardWindow, StartOnARealFolderReachesTheExport) {
  Wizard w;
  w.dir.WriteFile("daten/eins.txt", "1");
  w.dir.WriteFile("daten/unter/zwei.txt", "22");
  w.window.Listing().FolderEditor.AddFolder(w.dir / "daten", -1);
  w.window.ShowPage(3);
  bool shown = false;
  // The search's progress window comes first; the export window follows it.
  QTimer poll;
  // Polls every 10 ms for the export window, because the search's progress window is modal first.
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<ExportDialog*>(QApplication::activeModalWidget());
    // Any other modal window fails the cast, and polling goes on. The shown flag keeps a later
    // timer event from driving the dialog a second time.
    if (!dialog || shown) return;
    shown = true;
    poll.stop();
    dialog->Model().ChooseFormat(efCSV);
    dialog->Model().Settings.Destination = w.dir / "liste.csv";
    dialog->Model().Settings.OpenAfterExport = false;
    // The model was written directly, so the widgets are brought up to date before the click.
    dialog->ShowState();
    QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  });
  poll.start();
  QTest::mouseClick(w.window.NextButton(), Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(w.messages.Records.empty()) << ::testing::PrintToString(w.messages.Texts());
  const std::string csv = w.dir.ReadFile("liste.csv");
  EXPECT_NE(csv.find("eins.txt"), std::string::npos);
  // zwei.txt lies in daten/unter, so its presence shows the search went into subfolders.
  EXPECT_NE(csv.find("zwei.txt"), std::string::npos);
}

// Two MainWindow lifetimes on one settings file: the first saves when closed, and the second must
// read the same values.
TEST(WizardWindow, ClosingSavesTheListingAndTheNextStartReadsIt) {
  test::TestDir dir;
  const std::string settings = dir / "Settings.ini";
  {
    ScriptedMessages messages;
    MainWindow window(&messages, settings);
    window.Listing().Columns.Load({fstFileSizeBytes, fstFileExt}, fstNone, true);
    window.Listing().Program.TreeSubDirsNew = 3;
    // The block ends right after close, so the first window is gone before the second one reads
    // the file.
    window.close();
  }
  ScriptedMessages messages;
  MainWindow window(&messages, settings);
  EXPECT_EQ(window.Listing().Columns.ChosenValues(), (std::vector<TFileSelType>{fstFileSizeBytes, fstFileExt}));
  EXPECT_EQ(window.Listing().Program.TreeSubDirsNew, 3);
  EXPECT_EQ(window.Columns()->ChosenList()->topLevelItemCount(), 2);
}


// Saves the settings under a file name and checks the title and the recent entry. Then resets,
// reopens and clears the recent list.
TEST(WizardWindow, FileMenuSavesResetsAndRemembersTheFile) {
  Wizard w;
  const std::string file = w.dir / "liste.lwset";
  w.window.Listing().Columns.Load({fstFileExt}, fstNone, true);
  w.window.Listing().FolderEditor.AddFolder(w.dir.MakeDir("daten"), 2);
  // Answer to the file-name question of "Einstellungen speichern unter...".
  w.messages.TextAnswers = {file};
  FindAction(w.window.FileMenu(), QStringLiteral("Einstellungen speichern unter..."))->trigger();
  EXPECT_EQ(w.window.windowTitle(), Q("Veltrum Listwright - " + file));
  // Recent files are listed as "1: path".
  ASSERT_NE(FindAction(w.window.FileMenu(), Q("1: " + file)), nullptr);

  // "Einstellungen zurücksetzen" keeps the folders and resets everything else.
  FindAction(w.window.FileMenu(), QStringLiteral("Einstellungen zurücksetzen"))->trigger();
  // The reset brings back the four default columns but keeps the one folder.
  EXPECT_EQ(w.window.Columns()->ChosenList()->topLevelItemCount(), 4);
  EXPECT_EQ(w.Rows().size(), 1u);

  // Reopening brings the saved columns back.
  QAction* recent = FindAction(w.window.FileMenu(), Q("1: " + file));
  ASSERT_NE(recent, nullptr);
  recent->trigger();
  // Lets any queued updates after reopening run before the checks.
  QApplication::processEvents();
  EXPECT_EQ(w.window.Listing().Columns.ChosenValues(), std::vector<TFileSelType>{fstFileExt});
  EXPECT_EQ(w.window.Columns()->ChosenList()->topLevelItemCount(), 1);

  w.messages.Answers = {mbYes};
  FindAction(w.window.FileMenu(), QStringLiteral("Liste leeren..."))->trigger();
  EXPECT_EQ(w.messages.Texts().back(), "Liste leeren?");
  // After clearing the list, the recent entry is gone and reopening is disabled.
  EXPECT_EQ(FindAction(w.window.FileMenu(), Q("1: " + file)), nullptr);
  EXPECT_FALSE(FindAction(w.window.FileMenu(), QStringLiteral("Einstellungen erneut öffnen"))->isEnabled());
}

TEST(WizardWindow, OptionsSwitchEscOffAndAreSaved) {
  Wizard w;
  // The options dialog is modal and blocks inside trigger(), so this timer unticks the Esc option
  // and accepts it from within its loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->accessibleName() == QStringLiteral("Beenden mit Escape-Taste")) box->setChecked(false);
    dialog->accept();
  });
  FindAction(w.window.ExtrasMenu(), QStringLiteral("Einstellungen..."))->trigger();
  EXPECT_FALSE(w.window.Listing().Program.EscExit);
  TLmIni ini(w.settingsFile);
  ini.SaveAtFree = false;
  // Read from the settings file, so accepting the dialog saved the choice.
  EXPECT_FALSE(ini.ReadBool("Settings", "EscExit", true));
  // Esc no longer ends the program.
  QTest::keyClick(&w.window, Qt::Key_Escape);
  EXPECT_TRUE(w.window.isVisible());
}

TEST(WizardWindow, MenuTabsOpenTheirMenusAndKeepThePage) {
  Wizard w;
  w.window.ShowPage(1);
  int shown = 0;
  // Counts each time a menu is about to open.
  for (QMenu* menu : {w.window.FileMenu(), w.window.ExtrasMenu()})
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&shown, menu] {
      ++shown;
      // Closes from a zero-delay timer, once the menu is open, so each wait loop below can end.
      QTimer::singleShot(0, menu, &QMenu::close);
    });
  // Alt+D opens the Datei menu through its tab.
  QTest::keyClick(&w.window, Qt::Key_D, Qt::AltModifier);
  // Waits up to 20 × 10 ms, because the menu opens from the event loop.
  for (int i = 0; i < 20 && shown < 1; ++i) QTest::qWait(10);
  w.window.TabBar()->setCurrentIndex(1);  // a click on "Extras"
  for (int i = 0; i < 20 && shown < 2; ++i) QTest::qWait(10);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(w.window.Wizard().Page(), TWizardPage::Files);
  // Picking a menu tab leaves the files page current at tab 3.
  EXPECT_EQ(w.window.TabBar()->currentIndex(), 3);
}

TEST(WizardWindow, EscEndsTheProgramFromAnyPage) {
  Wizard w;
  // Page 2 is Ordner. With the default settings, Esc ends the program from here too.
  w.window.ShowPage(2);
  QTest::keyClick(&w.window, Qt::Key_Escape);
  EXPECT_FALSE(w.window.isVisible());
  // Unlike the Back button, Esc asks no exit question.
  EXPECT_TRUE(w.messages.Records.empty());
}

}  // namespace
}  // namespace lw
