/*
 * Checks the progress line that batch runs write to the terminal. The elapsed time is written as
 * m:ss, and as h:mm:ss from one hour on. A message sent through BatchMessages first ends the
 * progress line, so the message starts on a line of its own. A BatchProgress built with false
 * writes nothing at all.
 */
#include "app/BatchProgress.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace lw {
namespace {

TEST(BatchProgress, LinesFitTheTerminalAndShowTheTime) {
  using std::chrono::seconds;
  EXPECT_EQ(BatchProgress::ElapsedText(seconds(7)), "0:07");
  EXPECT_EQ(BatchProgress::ElapsedText(seconds(754)), "12:34");
  EXPECT_EQ(BatchProgress::ElapsedText(seconds(3723)), "1:02:03");
  EXPECT_EQ(BatchProgress::FitWidth("kurz", 10), "kurz");
  // Width 10 is counted in characters, not bytes: "/se" (3), the ellipsis (1) and "/alles" (6)
  // make ten, so the middle of the path is what gets dropped.
  EXPECT_EQ(BatchProgress::FitWidth("/sehr/lange/pfade/über/alles", 10), "/se…/alles");
}

TEST(BatchProgress, MessagesStartOnALineOfTheirOwn) {
  std::FILE* out = std::tmpfile();
  BatchProgress progress(out, true);
  BatchMessages messages(out, progress);
  progress.SetMainText("12 Dateien gefunden");
  progress.SetFolder("/daten/fotos");
  messages.Error("Fehler");
  progress.SetPhase("Die Liste wird sortiert...");
  progress.EndLine();
  std::rewind(out);
  char buffer[512] = {};
  const std::string text(buffer, std::fread(buffer, 1, sizeof buffer - 1, out));
  std::fclose(out);
  EXPECT_NE(text.find("\r12 Dateien gefunden · 0:00 · /daten/fotos\x1b[K\nFehler\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\rDie Liste wird sortiert... · 0:00\x1b[K\n"), std::string::npos) << text;

  std::FILE* silent = std::tmpfile();
  BatchProgress off(silent, false);
  off.SetFolder("/x");
  off.Writing(1, 2);
  off.EndLine();
  EXPECT_EQ(std::ftell(silent), 0);
  std::fclose(silent);
}

}  // namespace
}  // namespace lw
