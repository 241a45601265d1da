/*
 * GUI tests for the options dialog, opened both through the main window's Extras menu and
 * directly. Triggering the menu action opens the dialog modally and does not return until it
 * closes, so the first test does its checks in a zero-delay timer callback. That callback finds
 * the dialog as the active modal widget, changes controls found by accessible name, presses
 * "Übernehmen", and checks both the window's in-memory settings and the settings file before
 * rejecting. The second test checks which page a stored LastOption selects and how LastOption
 * travels through the ini.
 */
#include "gui/OptionsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "foundation/LmIni.h"
#include "gui/MainWindow.h"
#include "gui/QtMessages.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Searches every descendant of root and returns the first push button whose accessible name
// matches exactly, or null when none does.
QPushButton* Button(QWidget* root, const QString& accessibleName) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->accessibleName() == accessibleName) return b;
  return nullptr;
}

// Strips the ampersand mnemonic markers before comparing, so an action captioned
// "&Einstellungen..." matches "Einstellungen...".
QAction* Action(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (a->text().remove('&') == caption) return a;
  return nullptr;
}

TEST(OptionsWindow, UebernehmenTakesTheValuesAndSavesWhileTheDialogStaysOpen) {
  test::TestDir dir;
  ScriptedMessages messages;
  const std::string settingsFile = dir / "Settings.ini";
  MainWindow window(&messages, settingsFile);
  window.show();
  bool checked = false;
  // The callback runs only once the event loop spins, which happens inside the modal dialog
  // started by the trigger below; the flag proves it ran at all.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Pages()->currentIndex(), 0);
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->accessibleName() == QStringLiteral("Beenden mit Escape-Taste")) box->setChecked(false);
    for (QSpinBox* spin : dialog->findChildren<QSpinBox*>())
      if (spin->accessibleName().startsWith(QStringLiteral("Anzahl der Ordner"))) spin->setValue(7);
    QTest::mouseClick(Button(dialog, QStringLiteral("Übernehmen")), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window.Listing().Program.EscExit);
    TLmIni ini(settingsFile);
    ini.SaveAtFree = false;
    // The defaults passed to the readers (true and 0) differ from the expected values, so a key
    // that was never written fails these checks.
    EXPECT_FALSE(ini.ReadBool("Settings", "EscExit", true));
    EXPECT_EQ(ini.ReadInteger("Settings", "DirRealDepth", 0), 7);
    // "Hilfe" shows the program's help; here the help file is missing, which it says.
    QTest::mouseClick(Button(dialog, QStringLiteral("Hilfe")), Qt::LeftButton);
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_NE(messages.Texts().back().find("Die Hilfedatei"), std::string::npos);
    checked = true;
    dialog->reject();  // what "Übernehmen" took stays
  });
  // trigger() returns only after the callback's reject() has closed the dialog, so the assertions
  // below see the state after closing.
  Action(window.ExtrasMenu(), QStringLiteral("Einstellungen..."))->trigger();
  ASSERT_TRUE(checked);
  EXPECT_FALSE(window.Listing().Program.EscExit);
  EXPECT_EQ(window.Listing().Program.DirRealDepth, 7);
}

TEST(OptionsWindow, TheLastShownPageIsStoredAndAStoredPageBeyondTheDialogShowsTheFirst) {
  struct Case {
    std::int32_t stored;
    int shown;
  } cases[] = {{0, 0}, {5, 0}, {-3, 0}};
  for (const Case& c : cases) {
    ScriptedMessages messages;
    TOptionsModel model(messages, {});
    TProgramSettings settings;
    settings.LastOption = c.stored;
    OptionsDialog dialog(model, settings, "Veltrum Listwright", nullptr);
    EXPECT_EQ(dialog.Pages()->currentIndex(), c.shown);
    dialog.reject();
    // Rejecting still writes the page that was shown back into LastOption, so an out-of-range
    // value is replaced by 0.
    EXPECT_EQ(settings.LastOption, c.shown);
  }
  TLmIni ini("");
  TProgramSettings settings;
  settings.LastOption = 0;
  settings.SaveToIni(ini);
  // LastOption is written even when it is 0, so it reads back as "0" and not as the empty default;
  // the next steps show that LoadFromIni takes a value written straight into the ini.
  EXPECT_EQ(ini.ReadString("Settings", "LastOption", ""), "0");
  ini.WriteInteger("Settings", "LastOption", 2);
  settings.LoadFromIni(ini);
  EXPECT_EQ(settings.LastOption, 2);
}

}  // namespace
}  // namespace lw
