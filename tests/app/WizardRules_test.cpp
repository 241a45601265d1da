/*
 * Tests the view-independent rules of the wizard and the options dialog. TWizardModel turns its
 * current page and the program settings into captions, enabling and the command that Next, Back
 * and Escape return. The folder-selection helpers work out button enabling and apply depth and
 * exclusion to the selected entries of a TDirFolderList. TOptionsModel opens, edits and applies
 * program options and installs or removes a folder command through three callbacks. Questions go
 * through ScriptedMessages, whose Answers, CheckAnswers and TextAnswers hold the replies and whose
 * Records show what was asked.
 */
#include "app/WizardRules.h"

#include <gtest/gtest.h>

#include "support/TestDir.h"

namespace lw {
namespace {

using Command = TWizardModel::Command;

TEST(WizardModel, CaptionsAndEnablingFollowThePage) {
  struct Case {
    TWizardPage page;
    const char* next;
    const char* back;
    bool exportEnabled, howTo;
  };
  // Only the first page offers "Beenden" on Back and the how-to-select hint; only the last offers
  // "Start..." and export.
  const Case cases[] = {
      {TWizardPage::Folders, "Weiter", "Beenden", false, true},
      {TWizardPage::Files, "Weiter", "Zurück", false, false},
      {TWizardPage::Layout, "Weiter", "Zurück", false, false},
      {TWizardPage::Columns, "Start...", "Zurück", true, false},
  };
  for (const Case& c : cases) {
    TWizardModel m;
    m.SetPage(c.page);
    SCOPED_TRACE(m.PageIndex());
    EXPECT_EQ(m.NextCaption(), c.next);
    EXPECT_EQ(m.BackCaption(), c.back);
    EXPECT_EQ(m.ExportEnabled(), c.exportEnabled);
    EXPECT_EQ(m.HowToSelectVisible(), c.howTo);
  }
}

TEST(WizardModel, ForwardWalksThePagesAndStartsTheExportOnTheLast) {
  TWizardModel m;
  ScriptedMessages msgs;
  TProgramSettings settings;
  // A fresh model starts on the folders page. Three Next calls reach Columns, and Next there
  // returns Export without leaving the page.
  EXPECT_EQ(m.Next(), Command::ShowPage);
  EXPECT_EQ(m.Next(), Command::ShowPage);
  EXPECT_EQ(m.Next(), Command::ShowPage);
  EXPECT_EQ(m.Page(), TWizardPage::Columns);
  EXPECT_EQ(m.Next(), Command::Export);
  EXPECT_EQ(m.Page(), TWizardPage::Columns);
  // Back from a later page just steps back and asks nothing.
  EXPECT_EQ(m.Back(msgs, settings), Command::ShowPage);
  EXPECT_EQ(m.Page(), TWizardPage::Layout);
  EXPECT_TRUE(msgs.Records.empty());
}

TEST(WizardModel, ExitQuestionOnTheFirstPage) {
  struct Case {
    bool hideExitMsg;
    MsgResult answer;
    bool tick;
    Command expected;
    bool asked;
    bool hideAfter;
  };
  // Back on the first page asks whether to end the program unless HideExitMsg is set. The "do not
  // show again" tick is stored whatever the answer, and a set HideExitMsg closes without asking.
  const Case cases[] = {
      {false, mbYes, true, Command::Close, true, true},    // "Nicht mehr anzeigen" is stored
      {false, mbYes, false, Command::Close, true, false},
      {false, mbNo, false, Command::None, true, false},
      {false, mbNo, true, Command::None, true, true},      // the tick counts on No too
      {true, mbNo, false, Command::Close, false, true},    // no question at all
  };
  for (const Case& c : cases) {
    TWizardModel m;
    ScriptedMessages msgs;
    msgs.Answers = {c.answer};
    msgs.CheckAnswers = {c.tick};
    TProgramSettings settings;
    settings.HideExitMsg = c.hideExitMsg;
    EXPECT_EQ(m.Back(msgs, settings), c.expected);
    ASSERT_EQ(msgs.Records.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(msgs.Records[0].text, "Programm beenden?|Nicht mehr anzeigen");
    }
    EXPECT_EQ(settings.HideExitMsg, c.hideAfter);
  }
}

TEST(WizardModel, EscapeEndsTheProgramOnlyWhenSwitchedOn) {
  TProgramSettings settings;
  // A default TProgramSettings has EscExit on, so Escape closes.
  EXPECT_EQ(TWizardModel::Escape(settings), Command::Close);
  settings.EscExit = false;
  EXPECT_EQ(TWizardModel::Escape(settings), Command::None);
}

TEST(WizardModel, PanelWidthStaysBetween240AndSeventyPercent) {
  // The stored width is clamped between 240 and 70% of the window: 900 of 1000 gives 700. For a
  // 200-wide window the cap would be 140, and the minimum 240 is used.
  EXPECT_EQ(InitialDirPanelWidth(100, 1000), 240);
  EXPECT_EQ(InitialDirPanelWidth(300, 1000), 300);
  EXPECT_EQ(InitialDirPanelWidth(900, 1000), 700);
  EXPECT_EQ(InitialDirPanelWidth(900, 200), 240);  // the minimum wins in a tiny window
  // The ratio is scaled by the window: 0.3 gives 300, 0.05 gives 50, raised to 100, and 0.9 gives
  // 900, cut to 700.
  EXPECT_EQ(ResizedDirPanelWidth(0.3, 1000, 100, 1000), 300);
  EXPECT_EQ(ResizedDirPanelWidth(0.05, 1000, 100, 1000), 100);
  EXPECT_EQ(ResizedDirPanelWidth(0.9, 1000, 100, 1000), 700);
}

TEST(FolderSelection, EnablingAndShownValuesFollowTheSelection) {
  TDirFolderList folders;
  folders.Add(std::make_unique<TDirFolder>("/a", 2));
  folders.Add(std::make_unique<TDirFolder>("/b", -1, true));
  folders.Add(std::make_unique<TDirFolder>("/c", 0));

  // With no selection and no focus (-1), every button is off.
  TFolderSelectionState none = FolderSelectionState(folders, {}, -1);
  EXPECT_FALSE(none.RemoveEnabled || none.OpenEnabled || none.UpEnabled || none.DownEnabled ||
               none.DepthEnabled || none.IgnoreEnabled);

  TFolderSelectionState first = FolderSelectionState(folders, {0}, 0);
  EXPECT_TRUE(first.RemoveEnabled && first.OpenEnabled && first.DownEnabled && first.DepthEnabled);
  EXPECT_FALSE(first.UpEnabled);
  EXPECT_EQ(first.Depth, 2);

  // Depth is disabled because the focused entry (/b) is excluded, even though /c in the selection
  // is not.
  TFolderSelectionState excluded = FolderSelectionState(folders, {1, 2}, 1);
  EXPECT_TRUE(excluded.Ignore && excluded.IgnoreEnabled && excluded.UpEnabled);
  EXPECT_FALSE(excluded.DepthEnabled);  // the focused entry is excluded
  EXPECT_FALSE(excluded.DownEnabled);   // the last entry cannot go further down
}

TEST(FolderSelection, DepthAndExclusionGoIntoEverySelectedEntry) {
  TDirFolderList folders;
  // A depth of -1 shows as "Alle".
  for (const char* p : {"/a", "/b", "/c", "/d"}) folders.Add(std::make_unique<TDirFolder>(p, -1));
  // Only the selected indices change; /c keeps "Alle".
  SetSelectedDepth(folders, {0, 1, 3}, 2);
  EXPECT_EQ(folders[0]->DepthText(), "Ebene 2");
  EXPECT_EQ(folders[1]->DepthText(), "Ebene 2");
  EXPECT_EQ(folders[2]->DepthText(), "Alle");
  EXPECT_EQ(folders[3]->DepthText(), "Ebene 2");
  SetSelectedIgnore(folders, {3}, true);
  EXPECT_EQ(folders[3]->DepthText(), "Keine und Ordner ausschließen");
  // Clearing the exclusion brings back the depth set before, so an exclusion does not overwrite
  // the stored depth.
  SetSelectedIgnore(folders, {3}, false);
  EXPECT_EQ(folders[3]->DepthText(), "Ebene 2");
}

TEST(FolderSelection, EditingAPathKeepsDepthAndExclusion) {
  TDirFolderList folders;
  folders.Add(std::make_unique<TDirFolder>("/a", 3, true));
  ScriptedMessages msgs;
  // The path is trimmed of surrounding blanks. A blank-only answer and nullopt (cancel) both leave
  // the entry as it is and return false.
  msgs.TextAnswers = {std::string(" /neu/ort/ "), std::string("  "), std::nullopt};
  EXPECT_TRUE(EditFolderPath(folders, 0, msgs));
  EXPECT_EQ(folders[0]->Dir(), "/neu/ort");
  EXPECT_EQ(folders[0]->FFolderDepth, 3);
  EXPECT_TRUE(folders[0]->FIgnore);
  EXPECT_FALSE(EditFolderPath(folders, 0, msgs));  // blank answer
  EXPECT_FALSE(EditFolderPath(folders, 0, msgs));  // cancelled
  EXPECT_EQ(folders[0]->Dir(), "/neu/ort");
  EXPECT_EQ(msgs.Records[0].text, "Ordner ändern|Neuer Ordner");
  EXPECT_EQ(DefaultDepthLabel(-1), "Vorgabe: Alle");
  EXPECT_EQ(DefaultDepthDialogCaption(), "Vorgabewert für  \"Unterordner auflisten\"");
}

struct FakeCommand {
  std::string caption;
  std::vector<std::string> calls;
  TOptionsModel::FolderCommand Make() {
    return {[this] { return caption; },
            [this](const std::string& c) {
              calls.push_back("install " + c);
              caption = c;
              return std::string();
            },
            [this] {
              calls.push_back("remove");
              caption.clear();
              return std::string();
            }};
  }
};

TEST(OptionsModel, OpensWithTheInstalledCommandOrTheDefaultCaption) {
  FakeCommand cmd;
  ScriptedMessages msgs;
  TOptionsModel m(msgs, cmd.Make());
  TProgramSettings settings;
  settings.HideExitMsg = true;
  settings.DirRealDepth = 3;
  // With no command installed the box is off and the caption is the default built from the program
  // name; HideExitMsg set shows as ConfirmExit off.
  m.Open(settings, "Veltrum Listwright");
  EXPECT_FALSE(m.CmdEnabled);
  EXPECT_FALSE(m.CaptionEnabled());
  EXPECT_EQ(m.CmdCaption, "Ordner drucken mit Veltrum Listwright...");
  EXPECT_FALSE(m.ConfirmExit);
  EXPECT_EQ(m.DirRealDepth, 3);

  // A non-empty caption counts as an installed command; reopening reads it without marking it
  // changed.
  cmd.caption = "Drucken";
  m.Open(settings, "Veltrum Listwright");
  EXPECT_TRUE(m.CmdEnabled);
  EXPECT_EQ(m.CmdCaption, "Drucken");
  EXPECT_FALSE(m.CmdChanged);
}

TEST(OptionsModel, OkAppliesTheTouchedCommandAndTakesTheValues) {
  FakeCommand cmd;
  ScriptedMessages msgs;
  TOptionsModel m(msgs, cmd.Make());
  TProgramSettings settings;
  m.Open(settings, "P");
  m.SetCmdEnabled(true);
  m.SetCmdCaption("Mit \"P\" drucken");
  m.EscExit = false;
  m.ConfirmExit = false;
  m.DropFilesListSubDirs = 2;
  // The Yes answers the question whether to apply the touched command.
  msgs.Answers = {mbYes};
  ASSERT_TRUE(m.Ok(settings));
  // Quotes in the caption are removed before it is installed.
  EXPECT_EQ(cmd.calls, std::vector<std::string>{"install Mit P drucken"});  // quotes removed
  EXPECT_FALSE(settings.EscExit);
  // ConfirmExit off is stored as HideExitMsg on.
  EXPECT_TRUE(settings.HideExitMsg);
  EXPECT_EQ(settings.DropFilesListSubDirs, 2);

  // Clearing the box and answering Yes removes the command.
  m.Open(settings, "P");
  m.SetCmdEnabled(false);
  msgs.Answers = {mbYes};
  ASSERT_TRUE(m.Ok(settings));
  EXPECT_EQ(cmd.calls.back(), "remove");
}

TEST(OptionsModel, AnEmptyCaptionKeepsTheDialogOpen) {
  FakeCommand cmd;
  ScriptedMessages msgs;
  TOptionsModel m(msgs, cmd.Make());
  TProgramSettings settings;
  m.Open(settings, "P");
  m.SetCmdEnabled(true);
  m.SetCmdCaption("");
  m.EscExit = false;
  msgs.Answers = {mbYes};
  // An empty caption with the command on makes Ok fail. It asks for focus on the caption, shows a
  // message and takes over no values.
  EXPECT_FALSE(m.Ok(settings));
  EXPECT_TRUE(m.FocusCaption);
  EXPECT_TRUE(settings.EscExit);  // nothing taken over
  EXPECT_EQ(msgs.Texts().back(), "Bitte füllen Sie das Feld \"Menübeschriftung\" aus.");
  EXPECT_TRUE(cmd.calls.empty());

  // Answering No to applying keeps the command as it is but takes the other values.
  msgs.Answers = {mbNo};
  EXPECT_TRUE(m.Ok(settings));
  EXPECT_FALSE(settings.EscExit);
  EXPECT_TRUE(cmd.calls.empty());
}

TEST(OptionsModel, StandardAsksBeforeReplacingTheCaption) {
  FakeCommand cmd;
  ScriptedMessages msgs;
  TOptionsModel m(msgs, cmd.Make());
  m.CmdCaption = "Eigene";
  // Standard asks before replacing the caption. The first answer, No, keeps "Eigene"; the second,
  // Yes, writes the default built from the program name.
  msgs.Answers = {mbNo, mbYes};
  EXPECT_FALSE(m.Standard("P"));
  EXPECT_EQ(m.CmdCaption, "Eigene");
  EXPECT_TRUE(m.Standard("P"));
  EXPECT_EQ(m.CmdCaption, "Ordner drucken mit P...");
  EXPECT_EQ(msgs.Texts()[0], "Standardwert eintragen?");
}

}  // namespace
}  // namespace lw
