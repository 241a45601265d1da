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

// A stand-in that speaks the request protocol as exiftool does: it logs every line it
// receives, answers each file with a model named after the files' count (nothing for a
// "plain" one), begins each file's answer with "======== NAME" when a request has several,
// skips a "missing" one, and hangs, dies or floods when a file name asks for it.
constexpr const char* kFakeServer = R"(printf '%s\n' $$ > "$LOG.pid"
n=0
: > "$LOG.req"
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$LOG"
  case "$line" in
    '#[CSTR]-execute'*)
      count=$(wc -l < "$LOG.req")
      while IFS= read -r f; do
        case "$f" in *missing*) continue ;; esac
        [ "$count" -gt 1 ] && printf '======== %s\n' "$f"
        case "$f" in
          *hang*) exec sleep 30 ;;
          *die*) exit 3 ;;
          *flood*) exec yes 'Model	X' ;;
          *plain*) ;;
          *) n=$((n + 1)); printf 'Model\tCam%s\n{ready}\n' "$n" ;;
        esac
      done < "$LOG.req"
      : > "$LOG.req"
      [ "$count" -gt 1 ] && printf '    %s image files read\n' "$count"
      printf '{ready%s}\n' "${line#'#[CSTR]-execute'}" ;;
    '#[CSTR]-'*) ;;
    '#[CSTR]'*) printf '%s\n' "${line#'#[CSTR]'}" >> "$LOG.req" ;;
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

TEST_F(ExifToolServerTest, ABatchIsOneRequestSplitByFileAndABadFileCostsOnlyItself) {
  // The files of a batch go to exiftool in one request; its answer is split where exiftool
  // begins each file. A file that hangs, ends or floods exiftool gets nothing, the files
  // before it keep their answers and those after it are answered by a fresh one.
  constexpr const char* kNone = "-";  // no answer
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> answers;  // the model, "" an empty answer, kNone none
    int starts;
    int requests;
  };
  const std::vector<Case> cases = {
      {{"a.cr2", "b.cr2", "c.cr2"}, {"Cam1", "Cam2", "Cam3"}, 1, 1},
      // Files without camera data, and a name that looks like an option.
      {{"plain.cr2", "-b.cr2", "plain2.cr2", "d.cr2"}, {"", "Cam1", "", "Cam2"}, 1, 1},
      {{"a.cr2", "hang.cr2", "c.cr2", "d.cr2"}, {"Cam1", kNone, "Cam1", "Cam2"}, 2, 3},
      {{"a.cr2", "b.cr2", "die.cr2"}, {"Cam1", "Cam2", kNone}, 1, 1},
      {{"flood.cr2", "b.cr2"}, {kNone, "Cam1"}, 2, 2},
      {{"a.cr2", "hang.cr2", "die.cr2", "d.cr2"}, {"Cam1", kNone, kNone, "Cam1"}, 3, 3},
      // A file exiftool passes over: the answers stay with their files, those from the
      // skipped one on are asked again one by one.
      {{"a.cr2", "plain.cr2", "missing.cr2", "d.cr2"}, {"Cam1", "", "", "Cam3"}, 1, 3},
      // A name with a line break cannot be told apart in a shared answer: one request each.
      {{"a\nb.cr2", "c.cr2"}, {"Cam1", "Cam2"}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[1]);
    std::filesystem::remove(FDir / "log.txt");
    ExifToolServer server(FakeProgram(), 2s, 64 * 1024);
    std::vector<std::string> outputs;
    std::vector<std::size_t> noted;
    const std::vector<bool> answered =
        server.RunBatch({"-s"}, c.files, outputs, [&noted](std::size_t i) { noted.push_back(i); });
    ASSERT_EQ(answered.size(), c.files.size());
    ASSERT_EQ(outputs.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(answered[i], c.answers[i] != kNone);
      const bool model = c.answers[i] != kNone && !c.answers[i].empty();
      EXPECT_EQ(outputs[i], model ? "Model\t" + c.answers[i] + "\n{ready}\n" : "");
    }
    EXPECT_EQ(server.Starts(), c.starts);
    const std::string log = FDir.ReadFile("log.txt");
    std::size_t requests = 0;
    for (std::size_t at = 0; (at = log.find("#[CSTR]-execute", at)) != std::string::npos; ++at) ++requests;
    EXPECT_EQ(requests, static_cast<std::size_t>(c.requests));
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

TEST_F(ExifToolServerTest, RealExiftoolAnswersABatchInOneRequestAsItAnswersEachFile) {
  const ExifToolSettings real = ExifToolSettings::FromPath();
  if (real.Program.empty()) LW_MISSING_TOOL("exiftool", "libimage-exiftool-perl");
  // Photos with and without camera data, files exiftool rejects, a JPEG under a PNG name and
  // names that look like options or hold a backslash and bytes that are no UTF-8: each
  // file's part of the one answer is what it gets when asked alone.
  static const char kPlainPng[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
      "\x03\x08\x02\x00\x00\x00\x36\x88\x49\xd6\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  FDir.WriteFile("plain.png", std::string(kPlainPng, sizeof kPlainPng - 1));
  FDir.WriteFile("text.png", "no picture at all");
  FDir.WriteFile("empty.png", "");
  std::vector<std::string> files;
  for (const char* name : {"a.png", "plain.png", "text.png", "-b.png", "empty.png", "x\\y \xff.png", "jpeg.png"}) {
    const std::string path = FDir / name;
    if (!std::filesystem::exists(path))
      std::filesystem::copy_file(MediaFixture(name == std::string("jpeg.png") ? "iphone4s_lens.jpg" : "photo_exif.png"),
                                 path);
    files.push_back(name[0] == '-' ? std::string(name) : path);
  }
  TLmExifReader reader(true, real);
  reader.SetToolTags(ExifToolTagsFor({27, 28, 29, 30, 31, 32, 33, 34, 35, 36}));
  const std::vector<std::string> options = reader.ToolArguments();
  // A name beginning with "-" is relative to the working folder of exiftool, which is ours.
  struct InFolder {
    std::filesystem::path Before = std::filesystem::current_path();
    ~InFolder() { std::filesystem::current_path(Before); }
  } inFolder;
  std::filesystem::current_path(FDir.Path());
  std::vector<std::string> alone(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) ASSERT_TRUE(real.Server->Run(options, files[i], alone[i])) << files[i];
  const int requests = real.Server->Requests();
  std::vector<std::string> together;
  const std::vector<bool> answered = real.Server->RunBatch(options, files, together);
  EXPECT_EQ(real.Server->Requests(), requests + 1);
  EXPECT_EQ(real.Server->Starts(), 1);
  ASSERT_EQ(together.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_TRUE(answered[i]);
    EXPECT_EQ(together[i], alone[i]);
  }
  EXPECT_NE(alone[0].find("Model\tDMC-GX7\n"), std::string::npos);
  EXPECT_EQ(alone[1], "ImageWidth\t2\nImageHeight\t3\n");
  EXPECT_EQ(alone[2], "");
  EXPECT_NE(alone[6].find("Model\tiPhone 4S\n"), std::string::npos);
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
