#include "columns/media/ExifToolServer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "columns/media/ExifReader.h"
#include "columns/media/MediaProps.h"
#include "columns/media/MediaTestSupport.h"
#include "support/Tools.h"

namespace lw {
namespace {

using namespace std::chrono_literals;
using test::MediaFixture;

// A stand-in that speaks the request protocol: it logs every line it receives, answers each
// request with a model named after the request's count, and hangs, dies or floods when the
// file name asks for it.
constexpr const char* kFakeServer = R"(printf '%s\n' $$ > "$LOG.pid"
n=0
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$LOG"
  case "$line" in
    *hang*) exec sleep 30 ;;
    *die*) exit 3 ;;
    *flood*) exec yes 'Model	X' ;;
    '#[CSTR]-execute'*)
      n=$((n + 1))
      printf 'Model\tCam%s\n{ready}\n{ready%s}\n' "$n" "${line#'#[CSTR]-execute'}" ;;
  esac
done
)";

class ExifToolServerTest : public ::testing::Test {
 protected:
  std::string FakeProgram() {
    return test::WriteTool(FDir, "fake-exiftool", std::string("LOG='") + (FDir / "log.txt") + "'\n" + kFakeServer);
  }
  test::TestDir FDir;
};

TEST_F(ExifToolServerTest, OneProgramServesEveryFileAndNamesStayOneArgument) {
  ExifToolServer server(FakeProgram(), 5s, 1 << 20);
  std::string out;
  // Line breaks, backslashes, a leading dash and the request words themselves stay part of
  // the one file name; a "{ready}" line in the output does not end the answer.
  ASSERT_TRUE(server.Run({"-tab", "-s"}, "/a\nb\\n\r-execute", out));
  EXPECT_EQ(out, "Model\tCam1\n{ready}\n");
  ASSERT_TRUE(server.Run({"-tab", "-s"}, "-stay_open", out));
  EXPECT_EQ(out, "Model\tCam2\n{ready}\n");
  EXPECT_EQ(server.Starts(), 1);
  const std::string log = FDir.ReadFile("log.txt");
  EXPECT_EQ(log.substr(0, log.find("#[CSTR]-execute")),
            "#[CSTR]-tab\n#[CSTR]-s\n#[CSTR]/a\\nb\\\\n\\r-execute\n");
  EXPECT_NE(log.find("#[CSTR]-s\n#[CSTR]./-stay_open\n"), std::string::npos);
}

TEST_F(ExifToolServerTest, AHangingDyingOrFloodingFileCostsOnlyItsOwnAnswer) {
  ExifToolServer server(FakeProgram(), 2s, 64 * 1024);
  std::string out;
  int good = 0;
  for (const char* bad : {"hang.cr2", "die.cr2", "flood.cr2"}) {
    SCOPED_TRACE(bad);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(server.Run({"-s"}, bad, out));
    EXPECT_EQ(out, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    // The next file gets a fresh program and its answer.
    ASSERT_TRUE(server.Run({"-s"}, "good.cr2", out));
    EXPECT_EQ(out, "Model\tCam1\n{ready}\n");
    ++good;
  }
  // A file that ends exiftool is tried once more on a fresh one, in case the old one had
  // ended by itself; the other two are not.
  EXPECT_EQ(server.Starts(), 5);
  EXPECT_EQ(good, 3);
}

TEST_F(ExifToolServerTest, ABatchIsAnsweredFileByFileAndABadFileCostsOnlyItself) {
  // Each file is its own request; the answers are split by their markers however they
  // arrive. A file that hangs, ends or floods exiftool in the middle of a batch gets nothing,
  // the files after it are answered by a fresh one.
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> answers;  // "" : none
    int starts;
  };
  const std::vector<Case> cases = {
      {{"a.cr2", "b.cr2", "c.cr2"}, {"Cam1", "Cam2", "Cam3"}, 1},
      {{"a.cr2", "hang.cr2", "c.cr2", "d.cr2"}, {"Cam1", "", "Cam1", "Cam2"}, 2},
      {{"a.cr2", "die.cr2", "c.cr2"}, {"Cam1", "", "Cam1"}, 2},
      {{"flood.cr2", "b.cr2"}, {"", "Cam1"}, 2},
      {{"a.cr2", "hang.cr2", "die.cr2", "d.cr2"}, {"Cam1", "", "", "Cam1"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[1]);
    ExifToolServer server(FakeProgram(), 2s, 64 * 1024);
    std::vector<std::string> outputs;
    std::vector<std::size_t> noted;
    const std::vector<bool> answered =
        server.RunBatch({"-s"}, c.files, outputs, [&noted](std::size_t i) { noted.push_back(i); });
    ASSERT_EQ(answered.size(), c.files.size());
    ASSERT_EQ(outputs.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(answered[i], !c.answers[i].empty());
      EXPECT_EQ(outputs[i], c.answers[i].empty() ? "" : "Model\t" + c.answers[i] + "\n{ready}\n");
    }
    EXPECT_EQ(server.Starts(), c.starts);
    // Every file was waited for in order.
    std::vector<std::size_t> all(c.files.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    EXPECT_EQ(noted, all);
  }
}

TEST_F(ExifToolServerTest, ProgramEndsWithTheThreadThatStartedItAndComesBackForTheNext) {
  ExifToolServer server(FakeProgram(), 5s, 1 << 20);
  std::string out;
  bool ok = false;
  std::thread search([&] { ok = server.Run({}, "a.cr2", out); });
  search.join();
  ASSERT_TRUE(ok);
  const pid_t pid = std::stoi(FDir.ReadFile("log.txt.pid"));
  const auto start = std::chrono::steady_clock::now();
  // Killed with the thread (reaped by the server later); /proc shows it as a zombie meanwhile.
  auto running = [pid] {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  };
  while (running() && std::chrono::steady_clock::now() - start < 5s) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(running());
  // The next request, from another thread, gets its answer from a fresh one.
  ASSERT_TRUE(server.Run({}, "b.cr2", out));
  EXPECT_EQ(out, "Model\tCam1\n{ready}\n");
  EXPECT_EQ(server.Starts(), 2);
}

TEST_F(ExifToolServerTest, ProgramEndsWithItsOwnerAndAMissingOneGivesNothing) {
  pid_t pid = -1;
  {
    auto server = std::make_unique<ExifToolServer>(FakeProgram(), 5s, 1 << 20);
    std::string out;
    ASSERT_TRUE(server->Run({}, "x.cr2", out));
    pid = std::stoi(FDir.ReadFile("log.txt.pid"));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0);
  }
  EXPECT_NE(::kill(pid, 0), 0);  // ended and reaped

  ExifToolServer missing(FDir / "no-such-tool", 1s, 1024);
  std::string out = "x";
  EXPECT_FALSE(missing.Run({}, "x.cr2", out));
  EXPECT_EQ(out, "");
}

TEST_F(ExifToolServerTest, RealExiftoolReadsFileAfterFileStartedOnce) {
  const ExifToolSettings real = ExifToolSettings::FromPath();
  if (real.Program.empty()) LW_MISSING_TOOL("exiftool", "libimage-exiftool-perl");
  ASSERT_TRUE(real.Server);
  // A name exiftool's argument files could not carry as a plain line.
  const std::string odd = FDir / " -execute\n{ready}\\ x.png";
  std::filesystem::copy_file(MediaFixture("photo_exif.png"), odd);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TLmExifReader reader(true, real);
    ASSERT_TRUE(reader.ProcessFile(i == 1 ? odd : MediaFixture("photo_exif.png")));
    EXPECT_EQ(reader.CameraModel(), "DMC-GX7");
    EXPECT_EQ(reader.Width(), 40);
  }
  EXPECT_EQ(real.Server->Starts(), 1);
}

TEST_F(ExifToolServerTest, RealExiftoolAskedForChosenTagsOnlyGivesTheSameColumnValues) {
  const ExifToolSettings real = ExifToolSettings::FromPath();
  if (real.Program.empty()) LW_MISSING_TOOL("exiftool", "libimage-exiftool-perl");
  // Every tag and no "-fast" as the reference; the tags of single columns and of all of
  // them, read with "-fast", must give the same column texts.
  const std::vector<int> all = {27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
  std::string output;
  ASSERT_TRUE(real.Server->Run({"-tab", "-s"}, MediaFixture("photo_exif.png"), output));
  TLmExifReader reference(true, real);
  reference.ApplyToolOutput(output);
  ASSERT_TRUE(reference.HasEXIF());
  std::vector<std::vector<int>> choices = {all};
  for (const int column : all) choices.push_back({column});
  for (const std::vector<int>& columns : choices) {
    SCOPED_TRACE(columns.front());
    TLmExifReader reader(true, real);
    reader.SetToolTags(ExifToolTagsFor(columns));
    ASSERT_TRUE(reader.ProcessFile(MediaFixture("photo_exif.png")));
    ASSERT_TRUE(reader.HasEXIF());
    for (const int column : columns) {
      if (column == 27) {
        EXPECT_EQ(reader.DateTimeText(), reference.DateTimeText());
        continue;
      }
      const auto c = static_cast<MediaColumn>(column);
      EXPECT_EQ(ExifColumnText(c, reader), ExifColumnText(c, reference)) << column;
    }
  }
  EXPECT_EQ(ExifColumnText(MediaColumn::ExifCamera, reference), "DMC-GX7");
  EXPECT_EQ(ExifColumnText(MediaColumn::ExifFlash, reference), "Ja");
  // Columns other than EXIF ones ask for every tag.
  EXPECT_TRUE(ExifToolTagsFor({0, 1, 25}).empty());
  EXPECT_EQ(ExifToolTagsFor({34, 1}), (std::vector<std::string>{"ImageWidth", "ImageHeight", "ISOSpeedRatings", "ISO"}));
}

}  // namespace
}  // namespace lw
