// Readers in worker processes, seen from a listing: a file that crashes, exhausts or stalls
// its worker costs its own columns and one German warning; every other row stays whole.
#include "columns/ReaderWorkers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <cstring>
#include <string>
#include <vector>

#include "ReaderAdapterSupport.h"
#include "columns/ReaderAdapters.h"
#include "columns/media/MediaTestSupport.h"
#include "platform/ReadOnlyFile.h"

namespace lw {
namespace {

using namespace std::chrono_literals;

/// A document reader whose "title" is what the worker answers for the file (the test worker
/// echoes a file's first bytes, or misbehaves as they ask).
class EchoColumnReader final : public IColumnReader {
 public:
  /// `readAhead`: the workers read the folder's next ".txt" files ahead.
  /// `answeredUnopened` counts the files whose answer came from the look-ahead without opening
  /// them.
  /// `job`, `extension` and `column`: the job it hands the workers, the files it takes and
  /// the column it fills (the test worker echoes for the document job and answers "fd" for
  /// the EXIF job).
  explicit EchoColumnReader(std::shared_ptr<ReaderWorkers> workers, bool readAhead = false,
                            int* answeredUnopened = nullptr, ReaderJob job = ReaderJob::Document,
                            std::string extension = ".txt", TFileSelType column = fstOfficeTitle)
      : FWorkers(std::move(workers)), FReadAhead(readAhead), FAnsweredUnopened(answeredUnopened), FColumn(column) {
    FSource.Job = job;
    FSource.Accepts = [extension](const ColumnFile& file) { return file.FileExt == extension; };
    FSource.Parameters = [](const ColumnFile&) { return std::string(); };
  }
  ~EchoColumnReader() override { FWorkers->ForgetSource(FSource.Job); }
  /// All its files go to the first worker.
  void UseOneWorker() {
    FSource.OneWorker = [](const ColumnFile&) { return true; };
  }
  ReaderKind Kind() const override {
    if (FSource.Job == ReaderJob::Exif) return ReaderKind::Exif;
    return FSource.Job == ReaderJob::Picture ? ReaderKind::Picture : ReaderKind::Document;
  }
  bool Provides(TFileSelType column) const override { return column == FColumn; }
  void UseColumns(const std::vector<TFileSelType>& columns) override {
    // As the real readers do: read ahead from the first file on when its column is chosen.
    if (FReadAhead && std::find(columns.begin(), columns.end(), FColumn) != columns.end())
      FWorkers->UseSource(FSource);
  }
  bool Accepts(const ColumnFile& file) const override { return !FReadAhead || FSource.Accepts(file); }
  bool Load(const ColumnFile& file) override {
    if (FReadAhead) {
      // As the real readers do: an answer read ahead for this very file first.
      const ReaderJobStatus status = FWorkers->Answered(FSource, file, FText);
      if (status != ReaderJobStatus::NotRun) {
        if (FAnsweredUnopened) ++*FAnsweredUnopened;
        return status == ReaderJobStatus::Done;
      }
    }
    const ReadOnlyFile opened(file.DirFd, file.OpenName);
    if (!opened.IsOpen()) return false;
    const ReaderJobStatus status = FReadAhead ? FWorkers->Read(FSource, file, opened.Fd(), FText)
                                              : FWorkers->Run(ReaderJob::Document, {}, opened.Fd(),
                                                              file.FullFileName, FText);
    return status == ReaderJobStatus::Done;
  }
  void Value(TFileSelType, bool loaded, const FormatSettings&, std::string&, std::string& value) override {
    if (loaded) value = FText;
  }
  void Release() override { FText.clear(); }

 private:
  std::shared_ptr<ReaderWorkers> FWorkers;
  bool FReadAhead;
  int* FAnsweredUnopened;
  TFileSelType FColumn;
  ReaderJobSource FSource;
  std::string FText;
};

/// The rows of a listing of `names` in `dir`: file name and title of each. `before` runs
/// before each file is asked for.
std::vector<std::pair<std::string, std::string>> List(
    test::TestDir& dir, const std::vector<std::string>& names, ColumnServices services,
    const std::function<void(const std::string& name)>& before = {}) {
  ColumnRunSettings run;
  run.Columns = {fstFileNameExtReal, fstOfficeTitle};
  FileColumnContext ctx(run, std::move(services));
  UniqueFd fd = OpenDirPath(dir.Path());
  std::vector<std::pair<std::string, std::string>> rows;
  for (const std::string& name : names) {
    if (before) before(name);
    FileEntry e;
    e.Name = name;
    e.DirFd = fd.Get();
    StatEntry(fd.Get(), e);
    ctx.BeginFile(dir.Path(), e);
    std::string plain, fileName, title;
    ctx.PrintCol(fstFileNameExtReal, plain, fileName);
    ctx.PrintCol(fstOfficeTitle, plain, title);
    ctx.EndFile();
    rows.emplace_back(fileName, title);
  }
  return rows;
}

TEST(ReaderWorkers, AFileThatBreaksItsWorkerCostsItsOwnColumnsAndOneWarning) {
  test::TestDir dir;
  struct File {
    const char* name;
    const char* contents;
    const char* title;   // the row's title column
    const char* reason;  // part of its warning; nullptr: no warning
  };
  const std::vector<File> files = {
      {"a.txt", "alpha", "alpha", nullptr},
      {"b.txt", "segv", "", "abgestürzt"},
      {"c.txt", "beta", "beta", nullptr},
#ifndef LW_WORKER_ASAN
      {"d.txt", "alloc", "", "mehr als 256 MB Speicher"},
#endif
      {"e.txt", "spin", "", "Sekunden"},  // CPU or wall clock, whichever ends first
      {"f.txt", "sleep", "", "länger als 5 Sekunden"},
      {"g.txt", "gamma", "gamma", nullptr},
  };
  std::vector<std::string> names;
  for (const File& f : files) {
    dir.WriteFile(f.name, f.contents);
    names.push_back(f.name);
  }
  WorkerPoolOptions options = DefaultReaderWorkerOptions(LW_FAULTY_WORKER);
  options.MemoryLimitBytes = std::size_t{256} << 20;
  options.CpuSecondsPerJob = 3;
  options.WallClockPerJob = 5s;
  auto workers = std::make_shared<ReaderWorkers>(options);
  std::vector<std::string> warnings;
  workers->OnWarning = [&warnings](const std::string& line) { warnings.push_back(line); };
  ColumnServices services;
  services.Readers.push_back(std::make_unique<EchoColumnReader>(workers));

  const auto rows = List(dir, names, std::move(services));
  ASSERT_EQ(rows.size(), files.size());
  std::size_t warned = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    EXPECT_EQ(rows[i].first, files[i].name);
    EXPECT_EQ(rows[i].second, files[i].title);
    if (!files[i].reason) continue;
    ASSERT_LT(warned, warnings.size());
    const std::string& w = warnings[warned++];
    EXPECT_NE(w.find("Warnung: Die Eigenschaften der Datei \"" + dir / files[i].name + "\""), std::string::npos) << w;
    EXPECT_NE(w.find(files[i].reason), std::string::npos) << w;
    EXPECT_NE(w.find("ihre Spalten bleiben leer"), std::string::npos) << w;
  }
  EXPECT_EQ(warnings.size(), warned);
}

/// The names of the regular files in `dir`, in the folder's own order (the walk's).
std::vector<std::string> FolderOrder(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  while (const dirent* e = ::readdir(d))
    if (e->d_type == DT_REG) names.emplace_back(e->d_name);
  ::closedir(d);
  return names;
}

/// One row of ListFolder: a file and two of its columns.
struct TwoColumns {
  std::string Name, First, Second;
};

/// The files `names` of `dir` (every file in the folder's order when none are given) with the
/// columns `first` and `second`, asked for as a listing asks for them.
std::vector<TwoColumns> ListFolder(test::TestDir& dir, ColumnServices services, TFileSelType first,
                                   TFileSelType second, std::vector<std::string> names = {}) {
  ColumnRunSettings run;
  run.Columns = {first, second};
  FileColumnContext ctx(run, std::move(services));
  UniqueFd fd = OpenDirPath(dir.Path());
  if (names.empty()) names = FolderOrder(dir.Path());
  std::vector<TwoColumns> rows;
  for (const std::string& name : names) {
    FileEntry e;
    e.Name = name;
    e.DirFd = fd.Get();
    StatEntry(fd.Get(), e);
    ctx.BeginFile(dir.Path(), e);
    std::string plain;
    TwoColumns row{name, {}, {}};
    ctx.PrintCol(first, plain, row.First);
    ctx.PrintCol(second, plain, row.Second);
    ctx.EndFile();
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(ReaderWorkers, BothWorkersReadAheadInTheWalksOrderAndOnlyCurrentAnswersCount) {
  test::TestDir dir;
  const std::map<std::string, std::string> contents = {
      {"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}, {"skip.dat", "segv"},
      {"d.txt", "segv"},  {"e.txt", "epsilon"}, {"f.txt", "zeta"}, {"g.txt", "eta"}};
  for (const auto& [name, text] : contents) dir.WriteFile(name, text);
  WorkerPoolOptions options = DefaultReaderWorkerOptions(LW_FAULTY_WORKER);
  options.Workers = 2;  // also where this test may use only one core
  auto workers = std::make_shared<ReaderWorkers>(options);
  std::vector<std::string> warnings;
  workers->OnWarning = [&warnings](const std::string& line) { warnings.push_back(line); };
  ColumnServices services;
  int answeredUnopened = 0;
  services.Readers.push_back(std::make_unique<EchoColumnReader>(workers, true, &answeredUnopened));

  // The walk passes "c.txt" by (a filter), and the last of the other files changes after it
  // was read ahead.
  std::vector<std::string> walked;
  for (const std::string& name : FolderOrder(dir.Path()))
    if (name != "c.txt") walked.push_back(name);
  std::string changed;
  for (const std::string& name : walked)
    if (name != "d.txt" && name != "skip.dat") changed = name;
  std::size_t mostPending = 0;
  const auto rows = List(dir, walked, std::move(services), [&](const std::string& name) {
    mostPending = std::max(mostPending, workers->PendingJobs());
    if (name == changed) dir.WriteFile(changed, "changed");
  });
  ASSERT_EQ(rows.size(), walked.size());
  for (const auto& [name, title] : rows) {
    SCOPED_TRACE(name);
    if (name == "d.txt" || name == "skip.dat") EXPECT_EQ(title, "");  // crashed; not a ".txt" job
    else if (name == changed) EXPECT_EQ(title, "changed");
    else EXPECT_EQ(title, contents.at(name));
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(dir / "d.txt"), std::string::npos);
  EXPECT_GE(mostPending, 1u);  // a file was read ahead while the listing went on
  EXPECT_GE(answeredUnopened, 1);
}

TEST(ReaderWorkers, AnAnswerReadAheadIsUsedOnlyForTheVeryFileTheWalkReaches) {
  test::TestDir dir;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) dir.WriteFile(name, name);
  auto workers = std::make_shared<ReaderWorkers>(DefaultReaderWorkerOptions(LW_FAULTY_WORKER));
  ColumnServices services;
  int answeredUnopened = 0;
  services.Readers.push_back(std::make_unique<EchoColumnReader>(workers, true, &answeredUnopened));
  // The last file of the folder is rewritten (same inode, another size) after it was read
  // with the first.
  const std::vector<std::string> walked = FolderOrder(dir.Path());
  ASSERT_EQ(walked.size(), 5u);
  const auto rows = List(dir, walked, std::move(services), [&](const std::string& name) {
    if (name == walked[4]) dir.WriteFile(walked[4], "rewritten");
  });
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i].second, walked[i]);
  EXPECT_EQ(rows[4].second, "rewritten");
  EXPECT_EQ(answeredUnopened, 3);  // the second to fourth file
}

TEST(ReaderWorkers, OneLookAheadServesTheReadersOfEveryKindOfFile) {
  // Documents and photos in one folder: the first file's batch carries the jobs of both
  // readers for the files after it, so every answer but the first comes read ahead.
  test::TestDir dir;
  for (const char* name : {"a.txt", "b.jpg", "c.txt", "d.jpg", "e.txt", "f.jpg"}) dir.WriteFile(name, name);
  auto workers = std::make_shared<ReaderWorkers>(DefaultReaderWorkerOptions(LW_FAULTY_WORKER));
  ColumnServices services;
  int answeredUnopened = 0;
  services.Readers.push_back(std::make_unique<EchoColumnReader>(workers, true, &answeredUnopened));
  services.Readers.push_back(std::make_unique<EchoColumnReader>(workers, true, &answeredUnopened, ReaderJob::Exif,
                                                                ".jpg", fstEXIFCamera));
  for (const TwoColumns& row : ListFolder(dir, std::move(services), fstOfficeTitle, fstEXIFCamera)) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.First, row.Name.ends_with(".txt") ? row.Name : "");
    EXPECT_EQ(row.Second, row.Name.ends_with(".jpg") ? "fd" : "");
  }
  EXPECT_EQ(answeredUnopened, 5);
}

TEST(ReaderWorkers, FilesForOneWorkerShareItUnlessTheOtherHasNothingElseToDo) {
  // Pictures whose reader keeps an outside program running in its worker (the test worker
  // answers the picture job with its process id): a few among documents share one worker;
  // a folder of nothing else keeps both busy.
  struct Case {
    int pictures, documents;
    std::size_t workersOfPictures;
  };
  for (const Case c : {Case{6, 24, 1}, Case{24, 0, 2}}) {
    SCOPED_TRACE(c.pictures);
    test::TestDir dir;
    for (int i = 0; i < c.pictures; ++i) dir.WriteFile("p" + std::to_string(i) + ".one", "picture");
    for (int i = 0; i < c.documents; ++i) dir.WriteFile("d" + std::to_string(i) + ".txt", "document");
    WorkerPoolOptions options = DefaultReaderWorkerOptions(LW_FAULTY_WORKER);
    options.Workers = 2;  // also where this test may use only one core
    auto workers = std::make_shared<ReaderWorkers>(options);
    ColumnServices services;
    services.Readers.push_back(std::make_unique<EchoColumnReader>(workers, true));
    auto pictures =
        std::make_unique<EchoColumnReader>(workers, true, nullptr, ReaderJob::Picture, ".one", fstImageWidth);
    pictures->UseOneWorker();
    services.Readers.push_back(std::move(pictures));
    std::set<std::string> pids;
    for (const TwoColumns& row : ListFolder(dir, std::move(services), fstOfficeTitle, fstImageWidth)) {
      SCOPED_TRACE(row.Name);
      EXPECT_EQ(row.First, row.Name.ends_with(".txt") ? "document" : "");
      if (!row.Name.ends_with(".one")) continue;
      EXPECT_FALSE(row.Second.empty());
      pids.insert(row.Second);
    }
    EXPECT_EQ(pids.size(), c.workersOfPictures);
    EXPECT_EQ(workers->Pool().WorkersStarted(), 2);
  }
}

TEST(ReaderWorkers, WarningsNameTheFileAsValidText) {
  WorkerPoolOptions options = DefaultReaderWorkerOptions("w");
  EXPECT_EQ(ReaderWorkerWarning(WorkerOutcome::OutOfMemory, "/d/bad\xFF\nname.pdf", options),
            "Warnung: Die Eigenschaften der Datei \"/d/bad\xEF\xBF\xBD name.pdf\" konnten nicht gelesen werden "
            "(sie braucht mehr als 1024 MB Speicher); ihre Spalten bleiben leer.");
  EXPECT_EQ(ReaderWorkerWarning(WorkerOutcome::TimedOut, "x", options),
            "Warnung: Die Eigenschaften der Datei \"x\" konnten nicht gelesen werden (das Lesen dauert länger als "
            "40 Sekunden); ihre Spalten bleiben leer.");
}

/// A PDF whose information dictionary sits in an object stream that inflates to
/// `megabytes` MB (a few kilobytes on disk: each megabyte of blanks is compressed on its
/// own, so the same bytes repeat).
std::string PdfWithInflatingObjectStream(int megabytes) {
  const std::string object = "<< /Title (Bombe) >>";
  const std::string header = "5 0 ";
  std::string plain = header + object;
  const std::string chunk(1 << 20, ' ');
  z_stream z{};
  deflateInit(&z, 9);
  auto deflateSome = [&z](const std::string& in, int flush) {
    std::string out(deflateBound(&z, in.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  std::string stream = deflateSome(plain, Z_FULL_FLUSH);
  const std::string first = deflateSome(chunk, Z_FULL_FLUSH);
  const std::string repeat = deflateSome(chunk, Z_FULL_FLUSH);
  EXPECT_EQ(deflateSome(chunk, Z_FULL_FLUSH), repeat);  // after a full flush the bytes repeat
  stream += first;
  for (int i = 1; i < megabytes; ++i) stream += repeat;
  std::string tail = deflateSome({}, Z_FINISH);
  deflateEnd(&z);
  // The checksum at the end covers the whole inflated text.
  uLong adler = adler32(1, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size()));
  const uLong chunkAdler = adler32(1, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  for (int i = 0; i < megabytes; ++i) adler = adler32_combine(adler, chunkAdler, static_cast<z_off_t>(chunk.size()));
  for (int i = 0; i < 4; ++i) tail[tail.size() - 4 + i] = static_cast<char>((adler >> (24 - 8 * i)) & 0xFF);
  stream += tail;

  std::string pdf = "%PDF-1.5\n";
  std::vector<std::size_t> offsets(7, 0);
  auto add = [&](int number, const std::string& body) {
    offsets[static_cast<std::size_t>(number)] = pdf.size();
    pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
  add(4, "<< /Type /ObjStm /N 1 /First " + std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
             std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
  // The cross-reference stream: type, offset (or object stream), generation (or index).
  offsets[6] = pdf.size();
  std::string xref;
  auto entry = [&xref](int type, std::size_t field2, int field3) {
    xref += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8) xref += static_cast<char>((field2 >> shift) & 0xFF);
    xref += static_cast<char>((field3 >> 8) & 0xFF);
    xref += static_cast<char>(field3 & 0xFF);
  };
  entry(0, 0, 0xFFFF);
  for (int n = 1; n <= 4; ++n) entry(1, offsets[static_cast<std::size_t>(n)], 0);
  entry(2, 4, 0);
  entry(1, offsets[6], 0);
  pdf += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Info 5 0 R /Length " +
         std::to_string(xref.size()) + " >>\nstream\n" + xref + "\nendstream\nendobj\n";
  pdf += "startxref\n" + std::to_string(offsets[6]) + "\n%%EOF\n";
  return pdf;
}

TEST(ReaderWorkers, APdfThatInflatesBeyondTheLimitEndsItsWorkerNotTheListing) {
  test::TestDir dir;
  // Small enough to read within the limit: the same structure gives its title.
  dir.WriteFile("klein.pdf", PdfWithInflatingObjectStream(4));
  dir.WriteFile("bombe.pdf", PdfWithInflatingObjectStream(1024));
  dir.WriteFile("danach.pdf", PdfWithInflatingObjectStream(1));
  EXPECT_LT(test::TestDir().WriteFile("x", PdfWithInflatingObjectStream(1024)).size(), 0u + 1000);

  WorkerPoolOptions options = DefaultReaderWorkerOptions(LW_READER_WORKER);
  options.MemoryLimitBytes = std::size_t{384} << 20;
  auto workers = std::make_shared<ReaderWorkers>(options);
  std::vector<std::string> warnings;
  workers->OnWarning = [&warnings](const std::string& line) { warnings.push_back(line); };
  const auto rows = List(dir, {"klein.pdf", "bombe.pdf", "danach.pdf"},
                         MakeColumnServices(nullptr, nullptr, test::SharedMediaSettings(), workers));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].second, "Bombe");
  EXPECT_EQ(rows[1].first, "bombe.pdf");
  EXPECT_EQ(rows[1].second, "");
  EXPECT_EQ(rows[2].second, "Bombe");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(dir / "bombe.pdf"), std::string::npos) << warnings[0];
#ifndef LW_WORKER_ASAN
  EXPECT_NE(warnings[0].find("mehr als 384 MB Speicher"), std::string::npos) << warnings[0];
#endif
}

TEST(ReaderWorkers, WithoutTheHelperProgramTheReadersWorkInTheProgram) {
  test::TestDir dir;
  dir.WriteFile("klein.pdf", PdfWithInflatingObjectStream(1));
  DefaultColumnServices services;
  services.SetReaderWorkerProgram("");
  EXPECT_EQ(List(dir, {"klein.pdf"}, services.Make())[0].second, "Bombe");
  services.SetReaderWorkerProgram(LW_READER_WORKER);
  EXPECT_EQ(List(dir, {"klein.pdf"}, services.Make())[0].second, "Bombe");
  // A program that cannot be started: read in the program, no warning.
  services.SetReaderWorkerProgram("/nonexistent/listwright-reader");
  EXPECT_EQ(List(dir, {"klein.pdf"}, services.Make())[0].second, "Bombe");
}

TEST(ReaderWorkers, OneExiftoolRequestServesABatchAndABadFileInItCostsOnlyItsOwnRow) {
  // A stand-in for exiftool that names the camera after the file's contents, or hangs or
  // ends on the contents that ask for it, and begins each file's answer with "======== NAME"
  // when a request has several. The worker hands it every photo of its batch in one request;
  // the listing's rows come out whole but for the bad files' EXIF columns.
  test::TestDir dir;
  const std::string log = dir / "starts.log";
  const std::string tool = test::WriteTool(dir, "fake-exiftool", "echo start >> '" + log + R"('
req="$0.req"
: > "$req"
while IFS= read -r line; do
  case "$line" in
    '#[CSTR]-execute'*)
      count=$(wc -l < "$req")
      echo "$count" >> "$0.requests"
      while IFS= read -r f; do
        [ "$count" -gt 1 ] && printf '======== %s\n' "$f"
        content=$(head -c 16 "$f")
        case "$content" in
          hang*) exec sleep 30 ;;
          die*) exit 3 ;;
        esac
        printf 'ImageWidth\t40\nModel\t%s\n' "$content"
      done < "$req"
      : > "$req"
      printf '{ready%s}\n' "${line#'#[CSTR]-execute'}" ;;
    '#[CSTR]-'*) ;;
    '#[CSTR]'*) printf '%s\n' "${line#'#[CSTR]'}" >> "$req" ;;
  esac
done
)");
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.png", "CamA"}, {"b.png", "CamB"}, {"c.png", "die"},  {"d.png", "CamD"},
      {"e.png", "hang"}, {"f.png", "CamF"}, {"g.png", "CamG"}, {"h.png", "CamH"}};
  for (const auto& [name, contents] : files) dir.WriteFile(name, contents);
  MediaReaderSettings media = *test::SharedMediaSettings();
  media.ExifTool.Program = tool;
  media.ExifTool.Timeout = 2s;
  media.ExifTool.Server.reset();
  WorkerPoolOptions options = DefaultReaderWorkerOptions(LW_READER_WORKER);
  options.Workers = 1;  // one batch for all eight, one exiftool
  auto workers = std::make_shared<ReaderWorkers>(options);
  std::vector<std::string> warnings;
  workers->OnWarning = [&warnings](const std::string& line) { warnings.push_back(line); };

  // The folder's own order is the walk's: the batch follows it.
  std::vector<std::string> order;
  for (const std::string& name : FolderOrder(dir.Path()))
    if (name.size() == 5 && name.substr(1) == ".png") order.push_back(name);
  ASSERT_EQ(order.size(), files.size());
  ColumnServices services =
      MakeColumnServices(nullptr, nullptr, std::make_shared<const MediaReaderSettings>(media), workers);
  const auto rows = ListFolder(dir, std::move(services), fstEXIFCamera, fstEXIFWidth, order);
  for (const TwoColumns& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string contents = dir.ReadFile(row.Name);
    const bool bad = contents == "die" || contents == "hang";
    EXPECT_EQ(row.First, bad ? "" : contents);
    EXPECT_EQ(row.Second, bad ? "" : "40");
  }
  // One start for the batch, one after each bad file that has files after it; exiftool's
  // failures are no worker's.
  long expected = 1;
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    const std::string contents = dir.ReadFile(order[i]);
    if (contents == "die" || contents == "hang") ++expected;
  }
  const std::string starts = dir.ReadFile("starts.log");
  EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), expected);
  // The first request had the whole batch.
  const std::string requests = dir.ReadFile("fake-exiftool.requests");
  EXPECT_EQ(requests.substr(0, requests.find('\n')), "8");
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(workers->Pool().WorkersStarted(), 1);
}

TEST(ReaderWorkers, WithoutAFamilysModuleItsColumnsStayEmptyWithOneWarning) {
  test::TestDir dir;
  dir.WriteFile("eins.pdf", PdfWithInflatingObjectStream(1));
  dir.WriteFile("zwei.pdf", PdfWithInflatingObjectStream(1));
  dir.WriteFile("text.txt", "kein Dokument");
  test::TestDir empty;
  const std::string old = std::getenv("LW_MODULE_DIR") ? std::getenv("LW_MODULE_DIR") : "";
  setenv("LW_MODULE_DIR", empty.Path().c_str(), 1);
  std::vector<std::string> warnings;
  const auto rows = List(dir, {"eins.pdf", "text.txt", "zwei.pdf"},
                         MakeColumnServices(nullptr, nullptr, test::SharedMediaSettings(), nullptr,
                                            [&warnings](const std::string& line) { warnings.push_back(line); }));
  setenv("LW_MODULE_DIR", old.c_str(), 1);
  // The listing goes on: every row is there, the document columns are empty.
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) EXPECT_EQ(row.second, "") << row.first;
  EXPECT_EQ(rows[2].first, "zwei.pdf");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "Warnung: Der Programmteil \"listwright-reader-document.so\" kann nicht geladen werden "
            "(nicht gefunden). Die Spalten dieser Dateiart bleiben leer.");
  // With the module there again, the next run reads.
  EXPECT_EQ(List(dir, {"eins.pdf"}, MakeColumnServices(nullptr, nullptr, test::SharedMediaSettings()))[0].second,
            "Bombe");
}

}  // namespace
}  // namespace lw
