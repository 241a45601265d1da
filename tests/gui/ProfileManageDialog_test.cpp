/*
 * GUI tests for the dialog that manages named templates, used here for column templates and for
 * export profiles. Helpers find visible buttons by accessible name, read the shown rows, select
 * rows with simulated clicks, and run work inside a modal dialog from a zero-delay timer. The
 * Templates fixture builds a column-template set with three entries, against whose BoxItems the
 * dialog's list is compared. These comparisons show that edits stay in the dialog until OK and are
 * dropped on Abbrechen or Esc. The export-profile test goes through ShowProfileManager, where
 * Schließen replaces OK and Abbrechen and changes reach the ini file; the last test opens the
 * manager from the column page's template menu.
 */
#include "gui/ProfileManageDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/ColumnTemplates.h"
#include "app/Listing.h"
#include "foundation/LmIni.h"
#include "gui/ColumnsPage.h"
#include "gui/MainWindow.h"
#include "gui/QtMessages.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// Also requires the button to be visible relative to root, so buttons hidden in one mode, such as
// Schließen beside OK and Abbrechen, count as absent and give null.
QPushButton* Button(QWidget* root, const QString& accessibleName) {
  for (QPushButton* b : root->findChildren<QPushButton*>())
    if (b->accessibleName() == accessibleName && b->isVisibleTo(root)) return b;
  return nullptr;
}

// Collects the list widget's row texts in display order, for comparison with the manager's
// BoxItems.
std::vector<std::string> Shown(const ProfileManageDialog& dialog) {
  std::vector<std::string> out;
  for (int i = 0; i < dialog.List()->count(); ++i) out.push_back(S(dialog.List()->item(i)->text()));
  return out;
}

// Selects rows as a user does: a click on the first, Ctrl+click on the others.
void SelectRows(QListWidget* list, const std::vector<int>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const QRect r = list->visualItemRect(list->item(rows[i]));
    // Clicks go to the viewport at the centre of each item's rectangle, which visualItemRect gives
    // in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                      r.center());
  }
}

// Runs `work` on the modal dialog once it is shown.
void OnDialog(std::function<void(ProfileManageDialog&)> work) {
  // work is captured by value because the callback runs after OnDialog has returned, once the
  // caller's next modal dialog spins the event loop; the ASSERT there returns only from the
  // callback.
  QTimer::singleShot(0, [work] {
    auto* dialog = qobject_cast<ProfileManageDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    work(*dialog);
  });
}

// messages is declared before templates, which takes its address, because members are constructed
// in declaration order.
struct Templates {
  ScriptedMessages messages;
  TColumnTemplates templates{&messages};
  std::vector<TFileSelType> chosen = {fstFileNameExtReal};
  Templates() {
    // chosen is what the templates take as the currently chosen columns; here it holds only the
    // real file name column.
    templates.OnGetChosen = [this] { return chosen; };
    TLmIni none("");
    templates.LoadFromIni(none);
  }
  // The names as the manager holds them, which is the reference the dialog's rows must match.
  std::vector<std::string> Names() { return templates.Manager().BoxItems(); }
};

TEST(ProfileManageDialog, ShowsTheCaptionsAndEveryControlHasAnAccessibleName) {
  Templates t;
  ProfileManageDialog dialog(t.templates.Manager(), nullptr);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vorlagen"));
  std::vector<QString> labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) labels.push_back(label->text().remove('&'));
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Neue Vorlage")), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Vorhandene Vorlage")), labels.end());
  // The full button set of the column-template mode; Schließen must be absent in this mode.
  for (const char* name : {"Speichern...", "Überschreiben...", "Umbenennen...", "Löschen...",
                           "Standard...", "OK", "Abbrechen"})
    EXPECT_NE(Button(&dialog, QString::fromUtf8(name)), nullptr) << name;
  EXPECT_EQ(Button(&dialog, QStringLiteral("Schließen")), nullptr);
  // Every focusable, visible control needs an accessible name, except scroll bars and the list
  // widget's own children such as its viewport.
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(&dialog) && !w->inherits("QScrollBar") &&
        w->parent() != dialog.List()) {
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
    }
  }
  EXPECT_EQ(Shown(dialog), t.Names());
  // Nothing selected: only renaming needs no current entry, and it needs a selection.
  EXPECT_FALSE(Button(&dialog, QStringLiteral("Überschreiben..."))->isEnabled());
  EXPECT_FALSE(Button(&dialog, QStringLiteral("Löschen..."))->isEnabled());
  EXPECT_FALSE(Button(&dialog, QStringLiteral("Umbenennen..."))->isEnabled());
}

TEST(ProfileManageDialog, DeletesTwoOfThreeAfterOneQuestionAndOkTakesIt) {
  Templates t;
  ProfileManageDialog dialog(t.templates.Manager(), nullptr);
  dialog.show();
  // Rows 0 and 2 of the three, which leaves only row 1.
  SelectRows(dialog.List(), {0, 2});
  ASSERT_TRUE(Button(&dialog, QStringLiteral("Löschen..."))->isEnabled());
  // The scripted messages answer the next question with mbYes; a single answer is enough because
  // one question covers both rows.
  t.messages.Answers = {mbYes};
  QTest::mouseClick(Button(&dialog, QStringLiteral("Löschen...")), Qt::LeftButton);
  // The question counts the rows instead of naming them.
  EXPECT_EQ(t.messages.Texts(), (std::vector<std::string>{"2 Einträge löschen?"}));
  EXPECT_EQ(Shown(dialog), (std::vector<std::string>{"Audio-Liste (MP3, usw.)"}));
  EXPECT_EQ(t.Names().size(), 3u);  // not before OK
  QTest::mouseClick(Button(&dialog, QStringLiteral("OK")), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(t.Names(), (std::vector<std::string>{"Audio-Liste (MP3, usw.)"}));

  // The Delete key deletes the selection too.
  ProfileManageDialog again(t.templates.Manager(), nullptr);
  again.show();
  SelectRows(again.List(), {0});
  t.messages.Answers = {mbYes};
  QTest::keyClick(again.List(), Qt::Key_Delete);
  // With a single row the question names the entry instead of counting.
  EXPECT_EQ(t.messages.Texts().back(), "Eintrag \"Audio-Liste (MP3, usw.)\" löschen?");
  EXPECT_TRUE(Shown(again).empty());
}

TEST(ProfileManageDialog, RenameOntoAnExistingNameIsRefused) {
  Templates t;
  ProfileManageDialog dialog(t.templates.Manager(), nullptr);
  dialog.show();
  SelectRows(dialog.List(), {0});
  // "FILM-liste" differs from the existing "Film-Liste" only in case, and the refusal shows that
  // names are compared without regard to case.
  t.messages.TextAnswers = {std::string("FILM-liste")};
  QTest::mouseClick(Button(&dialog, QStringLiteral("Umbenennen...")), Qt::LeftButton);
  EXPECT_EQ(t.messages.Texts().back(),
            "Umbennen nicht möglich. Der Name \"FILM-liste\" existiert bereits. Bitte wählen Sie "
            "einen eindeutigen Namen.");
  // After the refusal, the first row keeps its old name.
  EXPECT_EQ(Shown(dialog).front(), "Datei-Liste");

  t.messages.TextAnswers = {std::string("Dateien")};
  QTest::mouseClick(Button(&dialog, QStringLiteral("Umbenennen...")), Qt::LeftButton);
  EXPECT_EQ(Shown(dialog).front(), "Dateien");
  // A successful rename keeps the renamed row selected.
  EXPECT_TRUE(dialog.List()->item(0)->isSelected());
}

TEST(ProfileManageDialog, AbbrechenAndEscLeaveTheColumnTemplatesUnchanged) {
  // Each pass builds a fresh Templates, so the second pass does not see the first pass's edits.
  for (const bool esc : {false, true}) {
    Templates t;
    const auto before = t.Names();
    ProfileManageDialog dialog(t.templates.Manager(), nullptr);
    dialog.show();
    QTest::keyClicks(dialog.NameField(), QStringLiteral("Meine"));
    QTest::keyClick(dialog.NameField(), Qt::Key_Return);  // saves, does not close
    ASSERT_TRUE(dialog.isVisible());
    // Return in the name field saves the typed name as a new last row, giving four rows.
    ASSERT_EQ(Shown(dialog).back(), "Meine");
    SelectRows(dialog.List(), {0, 1});
    t.messages.Answers = {mbYes};
    QTest::mouseClick(Button(&dialog, QStringLiteral("Löschen...")), Qt::LeftButton);
    // Two of the four rows are deleted, "Meine" among the survivors.
    ASSERT_EQ(Shown(dialog).size(), 2u);
    if (esc)
      QTest::keyClick(&dialog, Qt::Key_Escape);
    else
      QTest::mouseClick(Button(&dialog, QStringLiteral("Abbrechen")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Neither the new entry nor the deletions reach the manager after a rejection.
    EXPECT_EQ(t.Names(), before);
  }
}

TEST(ProfileManageDialog, SchliessenKeepsTheExportTemplateChangesInTheFile) {
  test::TestDir dir;
  const std::string file = dir / "Settings.ini";
  {
    // Sections 3, 5 and 7 leave gaps, and ExportProfile5.Print belongs to profile 5; the block
    // ends the writer before LoadFromFile reads the file.
    TLmIni ini(file);
    ini.WriteString("ExportProfile3", "Name", "CSV");
    ini.WriteString("ExportProfile5", "Name", "HTML");
    ini.WriteString("ExportProfile5.Print", "Orientation", "1");
    ini.WriteString("ExportProfile7", "Name", "Monat");
  }
  ScriptedMessages messages;
  TLmProfiles profiles;
  profiles.SetFileName(file);
  profiles.SectionPrefix = "ExportProfile";
  // Each profile section written on save also gets a Format key, and the handler reports success.
  profiles.OnProfileSave = [](TLmProfile&, TCustomIniFile* ini, const std::string& section) {
    ini->WriteString(section, "Format", "efCSV");
    return true;
  };
  profiles.LoadFromFile();
  // After loading, profiles sit in section order 3, 5, 7, so index 2 is the profile of section 7.
  int current = 2;  // "Monat"

  for (const bool esc : {false, true}) {
    // The first pass deletes "HTML" (row 1) and closes with Schließen; the second renames "CSV" to
    // "Tabelle" and presses Esc. Both calls return true, so in this mode Esc keeps the changes
    // too.
    OnDialog([&, esc](ProfileManageDialog& dialog) {
      EXPECT_EQ(Button(&dialog, QStringLiteral("Abbrechen")), nullptr);
      EXPECT_EQ(Button(&dialog, QStringLiteral("OK")), nullptr);
      // In export-profile mode there is no OK or Abbrechen, and Standard... is disabled.
      EXPECT_FALSE(Button(&dialog, QStringLiteral("Standard..."))->isEnabled());
      if (!esc) {
        SelectRows(dialog.List(), {1});
        messages.Answers = {mbYes};
        QTest::mouseClick(Button(&dialog, QStringLiteral("Löschen...")), Qt::LeftButton);
        QTest::mouseClick(Button(&dialog, QStringLiteral("Schließen")), Qt::LeftButton);
      } else {
        SelectRows(dialog.List(), {0});
        messages.TextAnswers = {std::string("Tabelle")};
        QTest::mouseClick(Button(&dialog, QStringLiteral("Umbenennen...")), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
      }
    });
    EXPECT_TRUE(ShowProfileManager(nullptr, profiles, messages, &current));
  }
  EXPECT_EQ(profiles.Messages, nullptr);  // the caller's setting comes back
  ASSERT_EQ(profiles.Count(), 2);
  EXPECT_EQ(profiles[0]->Name, "Tabelle");
  // Deleting row 1 moved "Monat" from index 2 to index 1, and current follows it.
  EXPECT_EQ(current, 1);  // "Monat" stays current
  TLmIni ini(file);
  ini.SaveAtFree = false;
  // The deleted profile's section and its .Print subsection are both gone, while the remaining
  // profiles keep their section numbers 3 and 7 instead of being renumbered.
  EXPECT_FALSE(ini.SectionExists("ExportProfile5"));
  EXPECT_FALSE(ini.SectionExists("ExportProfile5.Print"));
  EXPECT_EQ(ini.ReadString("ExportProfile3", "Name", ""), "Tabelle");
  EXPECT_EQ(ini.ReadString("ExportProfile7", "Name", ""), "Monat");
}

TEST(ProfileManageDialog, TheColumnPagesTemplateMenuOpensTheManager) {
  test::TestDir dir;
  ScriptedMessages messages;
  const std::string settingsFile = dir / "Settings.ini";
  MainWindow window(&messages, settingsFile);
  window.show();
  window.ShowPage(3);
  QMenu* menu = window.Columns()->TemplateMenu();
  // The menu is never popped up, so the test emits aboutToShow by hand before each look at its
  // entries and check marks.
  emit menu->aboutToShow();
  const QList<QAction*> actions = menu->actions();
  // Five entries: Verwalten..., a separator, and the three templates after it.
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Verwalten..."));
  EXPECT_TRUE(actions[0]->isEnabled());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[4]->isChecked());
  actions[4]->trigger();  // "Film-Liste" applied and checked next time
  // Applying this template chooses four columns.
  EXPECT_EQ(window.Listing().Columns.ChosenValues().size(), 4u);
  emit menu->aboutToShow();
  EXPECT_TRUE(menu->actions()[4]->isChecked());

  OnDialog([](ProfileManageDialog& dialog) {
    dialog.NameField()->setText(QStringLiteral("Meine Spalten"));
    QTest::mouseClick(Button(&dialog, QStringLiteral("Speichern...")), Qt::LeftButton);
    QTest::mouseClick(Button(&dialog, QStringLiteral("OK")), Qt::LeftButton);
  });
  // Triggers Verwalten...; the callback above saves the current columns as "Meine Spalten" and
  // accepts with OK.
  menu->actions()[0]->trigger();
  emit menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 6);
  EXPECT_EQ(menu->actions()[5]->text(), QStringLiteral("Meine Spalten"));
  // Only the newly saved template is checked now.
  EXPECT_TRUE(menu->actions()[5]->isChecked());
  EXPECT_FALSE(menu->actions()[4]->isChecked());
  TLmIni ini(settingsFile);  // saved with "OK", not only when the program ends
  ini.SaveAtFree = false;
  EXPECT_EQ(ini.ReadString("ColTemplates4", "Name", ""), "Meine Spalten");
}

}  // namespace
}  // namespace lw
