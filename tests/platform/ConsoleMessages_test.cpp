/*
 * Checks that the console message sink writes each text to its stream unchanged and answers a
 * question with its default button. It also checks that the problem flag is raised by an error or
 * by a default the box does not offer.
 */
#include "platform/ConsoleMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/TestDir.h"

namespace lw {
namespace {

TEST(ConsoleMessages, TextsGoOutUnchangedAndQuestionsGetTheirDefault) {
  // A temporary file so that ReadStream can read back everything the sink wrote.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ConsoleMessages console(f);
  console.Info("Fertig.");
  EXPECT_FALSE(console.ProblemReported());
  // A default that is among the offered buttons is returned as is and does not count as a problem.
  EXPECT_EQ(console.Show(MsgKind::Confirmation, "Überschreiben?", mbYes | mbNo, mbYes), mbYes);
  EXPECT_FALSE(console.ProblemReported());
  // A default the box does not offer falls back to its most cautious button.
  EXPECT_EQ(console.Show(MsgKind::Confirmation, "Speichern?", mbYes | mbNo | mbCancel, mbOK),
            mbCancel);
  EXPECT_TRUE(console.ProblemReported());
  EXPECT_FALSE(console.InputBox("Name", "Neuer Name", "Neu").has_value());
  // The info text and both question texts appear once each, in call order, each ending in a
  // newline; the input box adds nothing to the stream.
  EXPECT_EQ(test::ReadStream(f), "Fertig.\nÜberschreiben?\nSpeichern?\n");
  std::fclose(f);
}

TEST(ConsoleMessages, ErrorsCountAsProblems) {
  std::FILE* f = std::tmpfile();
  ConsoleMessages console(f);
  console.Error("Keine Dateien gefunden.");
  EXPECT_TRUE(console.ProblemReported());
  std::fclose(f);
}

}  // namespace
}  // namespace lw
