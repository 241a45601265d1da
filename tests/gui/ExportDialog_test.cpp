/*
 * Tests the export window of a listing by driving it with Qt Test. Each test builds a Window: a
 * temporary folder of files, scripted messages, and a TListing whose export hook opens an
 * ExportDialog. Window::Run runs a test body inside that hook, closes the dialog with Esc if it is
 * still open, and returns what ExportMenu reports. The dialog reads the fixture's own clock, which
 * only Pass moves forward. Preview refreshes therefore depend on ticks, not on wall time. Widgets
 * are found by their accessible names, which are the German captions.
 */
#include "gui/ExportDialog.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QToolButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/Listing.h"
#include "gui/ProfileManageDialog.h"
#include "gui/QtMessages.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Collects the captions of the tabs that are currently shown, in index order, so a case can
// compare them as one string joined with '|'. Tabs hidden with setTabVisible still count in
// count(), so they must be skipped here.
QStringList VisibleTabs(QTabWidget* tabs) {
  QStringList out;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->isTabVisible(i)) out << tabs->tabText(i);
  return out;
}

// Returns the first descendant of type W, at any depth, whose accessible name matches exactly, or
// nullptr when none does. Callers assume the name exists.
template <class W>
W* Find(QWidget* root, const QString& accessibleName) {
  for (W* w : root->findChildren<W*>())
    if (w->accessibleName() == accessibleName) return w;
  return nullptr;
}

// Compares captions with mnemonic ampersands removed, so "&Speichern unter..." matches "Speichern
// unter...". Only the menu's own actions are searched, not its submenus.
QAction* MenuAction(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (a->text().remove('&') == caption) return a;
  return nullptr;
}

/// A listing of `files` files whose export window the test drives (offscreen, with a clock
/// of its own for the preview's timers).
struct Window {
  // Temporary folder that holds the listed files and the settings file. It is declared first
  // because settingsFile and the constructor build paths from it.
  test::TestDir dir;
  // Tests queue Answers or TextAnswers here before an action and read Texts() afterwards, so no
  // real message box blocks the test.
  ScriptedMessages messages;
  WaitingSearchProgress progress;
  std::string settingsFile = dir / "Settings.ini";
  // Members are initialised in declaration order. The listing must therefore follow messages,
  // progress and settingsFile, which it is built from.
  TListing listing{messages, progress, settingsFile};
  // Milliseconds reported to the dialog as the current time. Only Pass changes it.
  std::int64_t now = 0;

  // Writes daten/datei100.txt, datei101.txt and so on, with sizes of 1, 2, ... bytes. For example,
  // files=3 gives datei100 to datei102 with 1 to 3 bytes. The names then all have three digits up
  // to 900 files. The folder is listed with the name and byte-size columns.
  explicit Window(int files = 3) {
    for (int i = 0; i < files; ++i)
      dir.WriteFile("daten/datei" + std::to_string(100 + i) + ".txt", std::string(i + 1, 'x'));
    listing.FolderEditor.AddFolder(dir / "daten", -1);
    listing.Columns.Load({fstFileNameExtReal, fstFileSizeBytes}, fstFileNameExtReal, true);
  }
  /// Opens the window, runs `body` and closes it (as Esc does); true when it exported.
  bool Run(const std::function<void(ExportDialog&)>& body) {
    // ExportMenu calls this hook, so the body runs while the listing is in its export step. The
    // body is captured by reference and only used during this Run.
    listing.OnShowExportDialog = [this, &body](TExportAssi& assi) {
      ExportDialog dialog(assi, listing.Export, listing.PrintTool, messages, nullptr,
                          [this] { return now; });
      dialog.show();
      // Lets the freshly shown dialog handle its pending show and layout events before the body
      // looks at widgets.
      QApplication::processEvents();
      body(dialog);
      // Esc closes the window the way a user would. It is sent only when the body left the window
      // open, for example after a failed export.
      if (dialog.isVisible()) QTest::keyClick(&dialog, Qt::Key_Escape);
      QApplication::processEvents();
      return dialog.Exported();
    };
    return listing.ExportMenu();
  }
  /// Lets time pass in the steps of the window's timer.
  void Pass(ExportDialog& d, std::int64_t ms) {
    // Advances in 100 ms steps and ticks after each step, until at least ms have passed. For
    // example, ms=300 gives ticks at +100, +200 and +300. ms=250 also gives three ticks and ends
    // at +300.
    for (std::int64_t end = now + ms; now < end;) {
      now += 100;
      d.Scheduler().Tick();
    }
  }
  void Choose(ExportDialog& d, TExpFormat format) {
    const auto& formats = ExportFormatList();
    // Row of format in ExportFormatList, which is the order the Format list is expected to show.
    // Selecting it through the widget makes the dialog react as it does to a user's choice.
    const int row = static_cast<int>(std::find(formats.begin(), formats.end(), format) - formats.begin());
    Find<QListWidget>(&d, QStringLiteral("Format"))->setCurrentRow(row);
  }
};

// For each format, checks the visible pages, the caption of the run button, and the
// format-dependent controls. Then checks that every interactive widget carries an accessible name.
TEST(ExportDialog, EveryFormatShowsItsPagesControlsAndButton) {
  struct Case {
    TExpFormat format;
    const char* tabs;
    const char* button;
    bool clipboard, copies, imageFormat, firstLine;
  };
  // Page captions are joined with '|'; for example, efCSV shows exactly Format, Felder and
  // CSV-Optionen. In the flags, clipboard means the Zwischenablage target is enabled, copies means
  // the copy count is shown, imageFormat means the picture-format box is shown, and firstLine
  // means the first-line option is not hidden.
  const Case cases[] = {
      {efPrint, "Format|Felder|Drucker/Seite|Schrift|Kopf-/Fußzeile", "Drucken", false, true, false, true},
      {efPDF, "Format|Felder|PDF-Optionen|Seite|Schrift|Kopf-/Fußzeile", "Exportieren", false, false, false, true},
      {efExcel, "Format|Felder|Schrift|Kopf-/Fußzeile", "Exportieren", false, false, false, true},
      {efCSV, "Format|Felder|CSV-Optionen", "Exportieren", true, false, false, true},
      {efRTF, "Format|Felder|Seite|Schrift|Kopf-/Fußzeile", "Exportieren", true, false, false, true},
      {efRTFImage, "Format|Felder|Seite|Schrift|Kopf-/Fußzeile", "Exportieren", false, false, false, true},
      {efImage, "Format|Felder|Seite|Schrift|Kopf-/Fußzeile", "Exportieren", true, false, true, true},
      {efTXT, "Format|Felder|Txt-Optionen", "Exportieren", true, false, false, true},
      {efHTML, "Format|Felder|HTML-Optionen|Schrift|Kopf-/Fußzeile", "Exportieren", true, false, false, true},
      {efXML, "Format|Felder", "Exportieren", true, false, false, false},
  };
  Window w;
  // All formats are switched in one open window. Each case therefore also checks that what the
  // previous format showed is hidden again.
  w.Run([&](ExportDialog& d) {
    for (const Case& c : cases) {
      w.Choose(d, c.format);
      const QString name = QString::fromUtf8(ExpFormatToCaption(c.format));
      EXPECT_EQ(VisibleTabs(d.Pages()).join('|'), QString::fromUtf8(c.tabs)) << S(name);
      EXPECT_EQ(d.ExportButton()->text().remove('&'), QString::fromUtf8(c.button)) << S(name);
      EXPECT_EQ(Find<QRadioButton>(&d, QStringLiteral("Zwischenablage"))->isEnabled(), c.clipboard) << S(name);
      EXPECT_EQ(Find<QSpinBox>(&d, QStringLiteral("Exemplare"))->isVisibleTo(&d), c.copies) << S(name);
      EXPECT_EQ(Find<QComboBox>(&d, QStringLiteral("Bildformat"))->isVisibleTo(&d), c.imageFormat) << S(name);
      // isHidden() is true only when the control itself was hidden. The result does not depend on
      // whether its page is the current tab.
      EXPECT_EQ(!Find<QComboBox>(&d, QStringLiteral("In erster Zeile ausgeben"))->isHidden(), c.firstLine)
          << S(name);
    }
    // Every control can be named by assistive technology: its caption.
    for (QWidget* widget : d.findChildren<QWidget*>()) {
      // The controls that need a name are buttons, combo boxes, spin boxes, list and tree views,
      // and line edits.
      const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                           qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QListWidget*>(widget) ||
                           qobject_cast<QTreeWidget*>(widget) || qobject_cast<QLineEdit*>(widget);
      QWidget* parent = widget->parentWidget();
      // Skips the sub-widgets that Qt creates inside compound controls: editors of combo and spin
      // boxes, pieces of item views and line edits, tab bar buttons and the tab bar itself. They
      // have no caption of their own.
      const bool inner = parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
                                    qobject_cast<QTabBar*>(parent) || qobject_cast<QTabBar*>(widget) ||
                                    qobject_cast<QAbstractItemView*>(parent) || qobject_cast<QLineEdit*>(parent));
      if (control && !inner) {
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className() << " "
                                                          << S(widget->objectName());
      }
    }
  });
}

// Three caption edits 300 ms apart are made while a refresh is pending. After things settle,
// exactly one refresh must have happened, and it shows all three letters.
TEST(ExportDialog, ThreeCaptionEditsWithinASecondGiveOneRefresh) {
  Window w;
  w.Run([&](ExportDialog& d) {
    w.Choose(d, efTXT);
    // Lets the refresh caused by choosing TXT finish first, so that refresh is counted in before
    // and not counted again.
    w.Pass(d, 2000);
    const int before = d.Scheduler().Refreshes();
    auto* list = Find<QTreeWidget>(&d, QStringLiteral("Felder"));
    // Caption edits apply to the selected field, here the first one.
    list->topLevelItem(0)->setSelected(true);
    for (const char* text : {"A", "B", "C"}) {
      QTest::keyClicks(d.CaptionEdit(), QString::fromLatin1(text));
      // The loading label shows as soon as a change is pending, before any refresh runs.
      EXPECT_TRUE(d.LoadingLabel()->isVisibleTo(&d));
      w.Pass(d, 300);
    }
    w.Pass(d, 3000);
    EXPECT_EQ(d.Scheduler().Refreshes(), before + 1);
    EXPECT_FALSE(d.LoadingLabel()->isVisibleTo(&d));
    // The keys are typed one at a time and add up to "ABC" in the caption, which the refreshed
    // preview must contain.
    EXPECT_TRUE(d.PreviewText()->toPlainText().contains(QStringLiteral("ABC")));
  });
}

TEST(ExportDialog, TheTextPreviewShowsTheFirstTwentyLinesAndTheNote) {
  // Fifty files, so the preview has more rows than it shows.
  Window w(50);
  w.Run([&](ExportDialog& d) {
    w.Choose(d, efTXT);
    w.Pass(d, 1500);
    const QString text = d.PreviewText()->toPlainText();
    // Each file row holds ".txt" once, so 20 matches means exactly 20 rows are shown.
    EXPECT_EQ(text.count(QStringLiteral(".txt")), 20);
    // datei119 is the twentieth file (100 + 19), so the rows shown are the first twenty in name
    // order.
    EXPECT_TRUE(text.contains(QStringLiteral("datei119.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("In dieser Vorschau werden nur die ersten 20 Zeilen ausgegeben.")));
    // Every character as wide as the next: fontconfig does not mark every monospaced font
    // as such (Noto Sans Mono, the usual "monospace" where it is installed, is not).
    const QFontMetrics metrics(d.PreviewText()->font());
    // 'i' and 'M' differ in width in any proportional font. Equal advances show that the preview
    // font really is monospaced, not only flagged as such.
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('M')));
  });
  // The preview folder is cleared once the window has closed.
  EXPECT_TRUE(w.listing.Export.PreviewFolder.empty());  // nothing is left behind
}

TEST(ExportDialog, ThePdfPreviewStepsThroughItsPages) {
  Window w(20);
  std::string previewFolder;
  w.Run([&](ExportDialog& d) {
    w.Choose(d, efPDF);
    // 48-point rows make 20 rows overflow one page, which gives at least two pages to step
    // through.
    d.Model().Settings.FontLinesEven.Size = 48;
    // Refreshes at once, without the delay, so PageCount already reflects the new font size.
    d.Scheduler().RefreshNow();
    ASSERT_GE(d.PageCount(), 2);
    EXPECT_EQ(d.PageLabel()->text(), QStringLiteral("Seite 1 von %1").arg(d.PageCount()));
    EXPECT_FALSE(d.PreviewImage()->pixmap().isNull());
    QTest::mouseClick(Find<QToolButton>(&d, QStringLiteral("Nächste Seite")), Qt::LeftButton);
    // The page index counts from 0, while the label counts from 1.
    EXPECT_EQ(d.PageIndex(), 1);
    EXPECT_EQ(d.PageLabel()->text(), QStringLiteral("Seite 2 von %1").arg(d.PageCount()));
    QTest::mouseClick(Find<QToolButton>(&d, QStringLiteral("Vorige Seite")), Qt::LeftButton);
    EXPECT_EQ(d.PageIndex(), 0);
    // Copied while the window is open. Closing clears the field, and the folder path is still
    // needed afterwards to check on disk that it is gone.
    previewFolder = w.listing.Export.PreviewFolder;
  });
  // Closing the window leaves no preview file behind.
  EXPECT_TRUE(w.listing.Export.PreviewFolder.empty());
  EXPECT_FALSE(previewFolder.empty());  // a page preview needs a file name
  EXPECT_FALSE(QFileInfo::exists(Q(previewFolder)));
}

// Makes the export fail and checks that every busy state is undone on that failure path.
TEST(ExportDialog, TheRunDisablesTheWindowAndEveryPathRestoresIt) {
  Window w;
  w.Run([&](ExportDialog& d) {
    w.Choose(d, efCSV);
    // /proc does not allow regular files to be created, so the export fails when it creates the
    // target file.
    d.Model().Settings.Destination = "/proc/liste.csv";  // nobody may write there
    // The model was written directly, so ShowState brings the widgets up to date before the click.
    d.ShowState();
    int seen = 0;
    // Runs during the export, which is the only moment the busy state can be observed.
    d.OnRunProgress = [&] {
      ++seen;
      EXPECT_FALSE(d.Pages()->isEnabled());
      EXPECT_FALSE(d.ExportButton()->isEnabled());
      EXPECT_TRUE(d.ProgressBar()->isVisibleTo(&d));
      EXPECT_NE(QApplication::overrideCursor(), nullptr);
    };
    QTest::mouseClick(d.ExportButton(), Qt::LeftButton);
    EXPECT_GE(seen, 1);
    EXPECT_FALSE(d.Exported());
    ASSERT_FALSE(w.messages.Texts().empty());
    // rfind(text, 0) == 0 tests that the message starts with this text. Details of the system
    // error may follow it.
    EXPECT_EQ(w.messages.Texts().back().rfind("Die Zieldatei konnte nicht erstellt werden.", 0), 0u)
        << w.messages.Texts().back();
    EXPECT_TRUE(d.Pages()->isEnabled());
    EXPECT_TRUE(d.ExportButton()->isEnabled());
    EXPECT_FALSE(d.ProgressBar()->isVisibleTo(&d));
    // A null override cursor means every busy cursor that was set has been restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(d.isVisible());
  });
}

// With the overwrite prompt on and the answer "No", the existing file must stay as it is.
TEST(ExportDialog, NoToOverwritingKeepsTheFile) {
  Window w;
  const std::string target = w.dir.WriteFile("liste.csv", "alte Liste");
  w.Run([&](ExportDialog& d) {
    w.Choose(d, efCSV);
    d.Model().Settings.Destination = target;
    d.Model().Settings.OverwritePrompt = true;
    d.ShowState();
    // The queued mbNo is the answer to the overwrite question.
    w.messages.Answers = {mbNo};
    QTest::mouseClick(d.ExportButton(), Qt::LeftButton);
    ASSERT_FALSE(w.messages.Texts().empty());
    EXPECT_EQ(w.messages.Texts().back(), "Die Zieldatei \"" + target + "\" existiert bereits. Überschreiben?");
    EXPECT_FALSE(d.Exported());
    EXPECT_TRUE(d.isVisible());
  });
  // Read after the window has closed: the file still holds its old content.
  EXPECT_EQ(w.dir.ReadFile("liste.csv"), "alte Liste");
}

// Saves a profile in the window with '#' as separator and exports with it. Then runs the same
// profile in batch mode to another file. Identical bytes show the profile holds everything the
// export depends on.
TEST(ExportDialog, ATemplateSavedInTheWindowRunsInBatchModeWithTheSameBytes) {
  Window w;
  const std::string fromWindow = w.dir / "fenster.csv";
  ASSERT_TRUE(w.Run([&](ExportDialog& d) {
    w.Choose(d, efCSV);
    auto* separator = Find<QLineEdit>(&d, QStringLiteral("Feldtrennzeichen"));
    // Clearing first makes the separator exactly "#" rather than the default with '#' appended.
    separator->clear();
    QTest::keyClicks(separator, QStringLiteral("#"));
    d.Model().Settings.OpenAfterExport = false;
    // Answer to the name prompt that "Speichern unter..." asks.
    w.messages.TextAnswers = {std::string("Monat")};
    MenuAction(d.ProfileMenu(), QStringLiteral("Speichern unter..."))->trigger();
    // The saved profile shows up as its own menu entry.
    ASSERT_NE(MenuAction(d.ProfileMenu(), QStringLiteral("Monat")), nullptr);
    auto* destination = Find<QComboBox>(&d, QStringLiteral("Zieldatei"));
    // The destination is changed only after saving, and the batch run passes its own file. The two
    // runs therefore differ only in their path.
    destination->setEditText(Q(fromWindow));
    QTest::mouseClick(d.ExportButton(), Qt::LeftButton);
  })) << ::testing::PrintToString(w.messages.Texts());
  // Replaces the window hook, so the next ExportMenu runs the saved profile without opening a
  // window.
  w.listing.OnShowExportDialog = [&](TExportAssi& assi) {
    return RunBatchExport(assi, "Monat", w.dir / "batch.csv", w.listing.Export);
  };
  ASSERT_TRUE(w.listing.ExportMenu()) << ::testing::PrintToString(w.messages.Texts());
  const std::string bytes = w.dir.ReadFile("fenster.csv");
  // The '#' shows that the separator set in the window reached the file.
  EXPECT_NE(bytes.find("#"), std::string::npos);
  EXPECT_EQ(w.dir.ReadFile("batch.csv"), bytes);
}

// Saves two profiles, deletes the current one in the manage dialog, and checks the model, the menu
// and the settings file.
TEST(ExportDialog, VerwaltenDeletesTheCurrentTemplateFromTheFile) {
  Window w;
  // The window is closed with Esc without exporting, so Run reports false.
  ASSERT_FALSE(w.Run([&](ExportDialog& d) {
    for (const char* name : {"Monat", "Jahr"}) {
      w.messages.TextAnswers = {std::string(name)};
      MenuAction(d.ProfileMenu(), QStringLiteral("Speichern unter..."))->trigger();
    }
    // Profiles are indexed in save order, and saving makes the new one current, so "Jahr" is index
    // 1.
    ASSERT_EQ(d.Model().CurrentProfile(), 1);  // "Jahr", saved last
    // The manage dialog is modal and blocks inside trigger(). The zero-delay timer runs this code
    // from within that dialog's event loop.
    QTimer::singleShot(0, [&] {
      auto* manager = qobject_cast<ProfileManageDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(manager, nullptr);
      QListWidget* list = manager->List();
      // Clicks the centre of row 1, "Jahr", to select it.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        list->visualItemRect(list->item(1)).center());
      // Answers the confirmation that the Delete key asks for.
      w.messages.Answers = {mbYes};
      QTest::keyClick(list, Qt::Key_Delete);
      QTest::keyClick(manager, Qt::Key_Escape);  // "Schließen" keeps what was done
    });
    MenuAction(d.ProfileMenu(), QStringLiteral("Verwalten..."))->trigger();
    EXPECT_EQ(d.Model().ProfileNames(), std::vector<std::string>{"Monat"});
    // After the current profile is deleted, no profile is current (-1).
    EXPECT_EQ(d.Model().CurrentProfile(), -1);
    EXPECT_EQ(MenuAction(d.ProfileMenu(), QStringLiteral("Jahr")), nullptr);
  }));
  // Read from the settings file itself, so the deletion was written there, not only kept in
  // memory.
  EXPECT_EQ(ExportProfileNames(w.settingsFile), std::vector<std::string>{"Monat"});
}

// Changes one setting on several pages, closes the window, and checks in a second window that each
// change came back.
TEST(ExportDialog, ReopeningRestoresEverySetting) {
  Window w;
  w.Run([&](ExportDialog& d) {
    w.Choose(d, efTXT);
    // Each click flips a box from its default. The second window expects unchecked, the opposite
    // of the defaults.
    Find<QCheckBox>(&d, QStringLiteral("Leerzeichen zwischen Spalten"))->click();
    Find<QCheckBox>(&d, QStringLiteral("Automatisch"))->click();
    Find<QCheckBox>(&d, QStringLiteral("Fenster schließen nach Export"))->click();
    Find<QSpinBox>(&d, QStringLiteral("Links"))->setValue(27);
    QTest::keyClicks(Find<QLineEdit>(&d, QStringLiteral("Kopfzeile Text")), QStringLiteral("Liste"));
    Find<QComboBox>(&d, QStringLiteral("Zieldatei"))->setEditText(Q(w.dir / "liste.txt"));
  });
  w.Run([&](ExportDialog& d) {
    EXPECT_EQ(Find<QListWidget>(&d, QStringLiteral("Format"))->currentItem()->text(), QStringLiteral("TXT"));
    EXPECT_FALSE(Find<QCheckBox>(&d, QStringLiteral("Leerzeichen zwischen Spalten"))->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(&d, QStringLiteral("Automatisch"))->isChecked());
    // With Automatisch off, the manual refresh button is offered.
    EXPECT_TRUE(Find<QPushButton>(&d, QStringLiteral("Aktualisieren"))->isVisibleTo(&d));
    EXPECT_FALSE(Find<QCheckBox>(&d, QStringLiteral("Fenster schließen nach Export"))->isChecked());
    EXPECT_EQ(Find<QSpinBox>(&d, QStringLiteral("Links"))->value(), 27);
    EXPECT_EQ(Find<QLineEdit>(&d, QStringLiteral("Kopfzeile Text"))->text(), QStringLiteral("Liste"));
    EXPECT_EQ(Find<QComboBox>(&d, QStringLiteral("Zieldatei"))->currentText(), Q(w.dir / "liste.txt"));
  });
}

// Every page drawn as a user sees it, for one format of each kind. With LW_SCREENSHOT_DIR set
// the pictures are written there (run under xvfb-run, QT_SCALE_FACTOR 1 and 2, to look at them).
TEST(ExportDialog, EveryPageDraws) {
  // Thirty files, so the preview has rows to draw.
  Window w(30);
  const QString folder = qEnvironmentVariable("LW_SCREENSHOT_DIR");
  w.Run([&](ExportDialog& d) {
    // A fixed size, so the pictures have the same size on every run.
    d.resize(1100, 720);
    for (TExpFormat format : {efPrint, efCSV, efHTML, efExcel}) {
      w.Choose(d, format);
      d.Scheduler().RefreshNow();
      for (int i = 0; i < d.Pages()->count(); ++i) {
        // Skips pages the chosen format hides.
        if (!d.Pages()->isTabVisible(i)) continue;
        d.Pages()->setCurrentIndex(i);
        QApplication::processEvents();
        const QImage image = d.grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (!folder.isEmpty()) {
          QString name = QString::fromUtf8(ExpFormatToStr(format)) + "-" + d.Pages()->tabText(i);
          // Every character other than ASCII letters, digits and '-' becomes '_'. For example,
          // "Kopf-/Fußzeile" gives "Kopf-_Fu_zeile".
          name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("_"));
          image.save(folder + "/" + name + ".png");
        }
      }
    }
  });
}

}  // namespace
}  // namespace lw
