/*
 * Tests FileColumnContext, which turns one walked directory entry into column texts. Each case
 * calls BeginFile with the folder and entry, asks PrintCol for the plain and display text (or
 * PrintValue for the display text alone), then calls EndFile, which releases the readers loaded
 * for that file. Entries are stat'ed through the Walked helper against an open folder descriptor.
 * Readers, MIME types, icons and link descriptions come in through ColumnServices, so fakes can be
 * plugged in; readers are loaded lazily, at most once per file.
 */
#include "columns/FileColumnContext.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "platform/FileIcons.h"
#include "platform/MimeTypes.h"
#include "support/TestDir.h"

namespace lw {
namespace {

// A folder of the test directory opened as the walk opens it, with entries stat'ed the same way.
class Walked {
 public:
  explicit Walked(const std::string& folder) : FFolder(folder), FFd(OpenDirPath(folder)) {}
  // Every Entry call shares the one folder descriptor and resets FEntry, so the returned reference
  // holds only until the next call.
  const FileEntry& Entry(const std::string& name) {
    FEntry = FileEntry{};
    FEntry.Name = name;
    FEntry.DirFd = FFd.Get();
    StatEntry(FFd.Get(), FEntry);
    return FEntry;
  }
  const std::string& Folder() const { return FFolder; }

 private:
  std::string FFolder;
  UniqueFd FFd;
  FileEntry FEntry;
};

// Returns the display text of a column and, on request, the plain text, which for sizes and dates
// is the unformatted form (1536 against "1.536").
std::string Col(FileColumnContext& ctx, TFileSelType column, std::string* plain = nullptr) {
  std::string p, v;
  ctx.PrintCol(column, p, v);
  if (plain) *plain = p;
  return v;
}

TEST(FileColumnContext, NamePathHelpers) {
  struct Case {
    const char* name;
    const char* noExt;
    const char* ext;
  };
  for (const Case& c : {Case{"archive.tar.gz", "archive.tar", ".gz"}, Case{".profile", "", ".profile"},
                        Case{"README", "README", ""}, Case{"trailing.", "trailing", "."}}) {
    // The extension runs from the last dot: a name with a leading dot has an empty base, and a
    // trailing dot is an extension on its own.
    EXPECT_EQ(NameWithoutExtension(c.name), c.noExt) << c.name;
    EXPECT_EQ(NameExtension(c.name), c.ext) << c.name;
  }
  struct Depth {
    const char* folder;
    int depth;
    const char* want;
  };
  for (const Depth& d : {Depth{"/Daten/Fotos/2020", 2, "Fotos/2020"},
                         Depth{"/Daten/Fotos/2020", 1, "2020"},
                         Depth{"/Daten/Fotos/2020", 3, "Daten/Fotos/2020"},
                         Depth{"/Daten/Fotos/2020", 9, "/Daten/Fotos/2020"},
                         Depth{"/", 1, "/"}, Depth{"/Daten", 0, "Daten"}}) {
    // LastFolders keeps the last depth components; a depth beyond the path gives it whole with its
    // leading slash, depth 0 still gives the last component, and the root stays "/".
    EXPECT_EQ(LastFolders(d.folder, d.depth), d.want) << d.folder << " " << d.depth;
  }
  // The one-pass scan against the plain answers, with the dot and a byte above 0x7F at every
  // place of names across the eight-byte steps (several dots, a dot in the last byte).
  for (std::size_t length = 0; length <= 19; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      std::string name(length, 'x');
      // Up to three dots are placed; for length 0 the last position wraps around as size_t, and
      // the dot < length check skips it.
      for (const std::size_t dot : {at, at / 2, length - 1 - at / 3})
        if (dot < length) name[dot] = '.';
      const NameFacts facts = ScanName(name);
      // Only the empty name gets no dot, and then rfind gives npos, so LastDot must be npos as
      // well.
      EXPECT_EQ(facts.LastDot, name.rfind('.')) << name;
      EXPECT_TRUE(facts.Ascii) << name;
      if (at < length) {
        // The byte above 0x7F may land on a dot, so LastDot is checked again against the changed
        // name.
        name[at] = '\xc3';
        EXPECT_FALSE(ScanName(name).Ascii) << length << " " << at;
        EXPECT_EQ(ScanName(name).LastDot, name.rfind('.')) << length << " " << at;
      }
    }
  }
  // Letters come out in a fixed order, not in the order the flags are combined: faHidden is given
  // last, yet its H comes first.
  EXPECT_EQ(AttributeLetters(faArchive | faReadOnly), "AR");
  EXPECT_EQ(AttributeLetters(faSparseFile | faReparsePoint | faHidden), "HRpSf");
}

TEST(FileColumnContext, NameSizeAndTimeColumns) {
  test::TestDir dir;
  // A name with several dots, mixed case and non-ASCII letters, to show which columns keep the
  // case and which fold it.
  dir.WriteFile("Fotos/Grüße.Tar.GZ", std::string(1536, 'x'));
  dir.SetMTime("Fotos/Grüße.Tar.GZ", 1704463389);  // 2024-01-05 14:03:09 UTC
  Walked w(dir / "Fotos");
  ColumnRunSettings settings;
  settings.DirRealDepth = 2;
  FileColumnContext ctx(settings, {});
  ctx.BeginFile(w.Folder(), w.Entry("Grüße.Tar.GZ"));

  const std::string full = w.Folder() + "/Grüße.Tar.GZ";
  std::string plain;
  EXPECT_EQ(Col(ctx, fstFileNameNoExtReal), "Grüße.Tar");
  EXPECT_EQ(Col(ctx, fstFileNameExtReal), "Grüße.Tar.GZ");
  EXPECT_EQ(Col(ctx, fstDirReal), w.Folder());
  EXPECT_EQ(Col(ctx, fstDirAndFileNameReal), full);
  // DirRealDepth 2 keeps the last two folders: the test directory's own name and Fotos.
  EXPECT_EQ(Col(ctx, fstDirRealDepth), dir.Path().substr(dir.Path().rfind('/') + 1) + "/Fotos");
  // The short name is upper-cased, Ü included, while ß stays as it is.
  EXPECT_EQ(Col(ctx, fstFileNameShort), "GRÜßE.TAR.GZ");
  // The extension column holds only the last part, lowercased.
  EXPECT_EQ(Col(ctx, fstFileExt), ".gz");
  EXPECT_EQ(Col(ctx, fstFileNameExtDisplay), "Grüße.Tar.GZ");
  EXPECT_EQ(Col(ctx, fstFileNameNoExtDisplay), "Grüße.Tar");
  // The display folder ends in "/", unlike fstDirReal.
  EXPECT_EQ(Col(ctx, fstDirDisplay), w.Folder() + "/");
  EXPECT_EQ(Col(ctx, fstDirAndFileNameDisplay), full);
  // Plain texts hold the raw number and the ISO date; display texts follow the German settings.
  EXPECT_EQ(Col(ctx, fstFileSizeBytes, &plain), "1.536");
  EXPECT_EQ(plain, "1536");
  EXPECT_EQ(Col(ctx, fstFileSizeBiggestUnit, &plain), "1,5 KB");
  EXPECT_EQ(plain, "1536");
  EXPECT_EQ(Col(ctx, fstFileModifyDate, &plain), "05.01.2024");
  EXPECT_EQ(plain, "2024-01-05");
  EXPECT_EQ(Col(ctx, fstFileModifyTime, &plain), "15:03:09");  // Europe/Berlin in winter
  EXPECT_EQ(plain, "15:03:09");
  EXPECT_EQ(Col(ctx, fstFileAccessDate), "05.01.2024");
  // The preview column gives the full path in both texts.
  EXPECT_EQ(Col(ctx, fstImagePreview, &plain), full);
  EXPECT_EQ(plain, full);
  // These columns take nothing from the file, so they print empty.
  EXPECT_EQ(Col(ctx, fstCounter), "");
  EXPECT_EQ(Col(ctx, fstNone), "");
  // Columns of readers that are not plugged in stay empty.
  EXPECT_EQ(Col(ctx, fstOfficeTitle), "");
  EXPECT_EQ(Col(ctx, fstFileInfoTitle), "");
}

// Date and time texts are kept per day and built without the calendar where a day's offset is
// steady: they must stay those of localtime_r and the format's patterns, in a zone with summer
// time, one that counts leap seconds, and with patterns of a 12-hour clock or with a date in
// the time.
TEST(FileColumnContext, DateAndTimeTextsAreThoseOfTheLocalTime) {
  struct Case {
    const char* zone;
    const char* datePattern;
    const char* timePattern;
  };
  // The caller's TZ is saved so it can be put back after the loop; an unset TZ is put back as an
  // empty value.
  const std::string oldZone = std::getenv("TZ") ? std::getenv("TZ") : "";
  for (const Case& c : {Case{"Europe/Berlin", "dd/mm/yyyy", "hh:nn:ss"},
                        Case{"right/Europe/Berlin", "d/m/yy", "h:nn:ss ampm"},
                        Case{"America/St_Johns", "yyyy/mm/dd", "d/m hh:nn"}}) {
    // tzset must follow setenv so that localtime_r, and the context built after it, see the new
    // zone.
    setenv("TZ", c.zone, 1);
    tzset();
    ColumnRunSettings settings;
    settings.Format.ShortDateFormat = c.datePattern;
    settings.Format.LongTimeFormat = c.timePattern;
    FileColumnContext ctx(settings, {});
    FileEntry entry;
    entry.Name = "f.txt";
    entry.StatOk = true;
    // Uneven steps over 1965 to 2040, the same days twice, and the seconds around a change.
    std::vector<std::int64_t> times;
    // Steps of 229651 and 229652 seconds revisit the same days at other times of day, so kept day
    // texts are reused and not only built; negative t reaches back before 1970.
    for (int pass = 0; pass < 2; ++pass)
      for (std::int64_t t = -86400LL * 1800; t < 2200000000LL; t += 7919 * 29 + pass) times.push_back(t);
    // Single-second steps straddle 1635642000, so both sides of that instant are compared.
    for (std::int64_t t = 1635641995; t < 1635642005; ++t) times.push_back(t);
    for (const std::int64_t t : times) {
      entry.Modified.Seconds = t;
      ctx.BeginFile("/daten", entry);
      const auto tt = static_cast<std::time_t>(t);
      std::tm tm{};
      ASSERT_NE(localtime_r(&tt, &tm), nullptr);
      // MomentOf turns the tm from localtime_r into the LocalMoment the Append functions take;
      // their output is the expected text.
      const LocalMoment m = MomentOf(tm);
      std::string date, time, isoDate, isoTime, plain, value;
      AppendShortDate(date, m, settings.Format);
      AppendLongTime(time, m, settings.Format);
      AppendIsoDate(isoDate, m);
      AppendIsoTime(isoTime, m);
      ctx.PrintCol(fstFileModifyDate, plain, value);
      // ASSERT rather than EXPECT stops at the first mismatch, since thousands of times are
      // checked per zone.
      ASSERT_EQ(value, date) << c.zone << " at " << t;
      ASSERT_EQ(plain, isoDate) << c.zone << " at " << t;
      // PrintValue must give the same display text as PrintCol.
      ctx.PrintValue(fstFileModifyDate, value);
      ASSERT_EQ(value, date) << c.zone << " at " << t;
      ctx.PrintCol(fstFileModifyTime, plain, value);
      ASSERT_EQ(value, time) << c.zone << " at " << t;
      ASSERT_EQ(plain, isoTime) << c.zone << " at " << t;
      ctx.PrintValue(fstFileModifyTime, value);
      ASSERT_EQ(value, time) << c.zone << " at " << t;
      ctx.EndFile();
    }
  }
  // Puts the saved zone back so later tests do not run under the last zone of the loop.
  setenv("TZ", oldZone.c_str(), 1);
  tzset();
}

// The full path is built only when asked for, but readers and File() always see it.
TEST(FileColumnContext, FullPathForColumnsAndReaders) {
  test::TestDir dir;
  dir.WriteFile("a.doc", "x");
  Walked w(dir.Path());
  std::string seen;
  ColumnServices services;
  // The fake records the path it is handed, showing that FullFileName is filled in although no
  // path column was asked for.
  services.FileInfoValue = [&](TFileSelType, const ColumnFile& file, std::string& value) {
    seen = std::string(file.FullFileName);
    value = "info";
  };
  FileColumnContext ctx({}, std::move(services));
  const std::string full = w.Folder() + "/a.doc";
  ctx.BeginFile(w.Folder(), w.Entry("a.doc"));
  EXPECT_EQ(Col(ctx, fstFileInfoTitle), "info");
  EXPECT_EQ(seen, full);
  ctx.EndFile();
  ctx.BeginFile(w.Folder(), w.Entry("a.doc"));
  // OpenName is the bare name here because the file is opened relative to the folder descriptor
  // from Walked.
  EXPECT_EQ(ctx.File().FullFileName, full);
  EXPECT_EQ(std::string(ctx.File().OpenName), "a.doc");
  ctx.EndFile();
  // Without the folder's descriptor the file is opened by its full path; the root adds no "/".
  FileEntry entry;
  // The entry is not stat'ed and has no descriptor; only its name is set.
  entry.Name = "etc";
  ctx.BeginFile("/", entry);
  EXPECT_EQ(std::string(ctx.File().OpenName), "/etc");
  EXPECT_EQ(Col(ctx, fstDirAndFileNameReal), "/etc");
  ctx.EndFile();
}

TEST(FileColumnContext, InvalidUtf8NamesKeepBytesButDisplayReplaced) {
  test::TestDir dir;
  // The literal is split so that "\xff" is not read together with the following b as a longer hex
  // escape.
  const std::string name = "a\xff" "b.txt";
  dir.WriteFile(name, "x");
  Walked w(dir.Path());
  FileColumnContext ctx({}, {});
  ctx.BeginFile(w.Folder(), w.Entry(name));
  EXPECT_FALSE(ctx.NameIsValidUtf8());
  EXPECT_EQ(Col(ctx, fstFileNameExtReal), name);  // the file can be reopened by this name
  // Only the invalid byte is replaced, by a three-byte sequence; the bytes around it are kept.
  EXPECT_EQ(Col(ctx, fstFileNameExtDisplay), "a\xef\xbf\xbd" "b.txt");
  ctx.EndFile();
  FileEntry entry;
  // The check goes by the name alone, since these entries are not stat'ed; ASCII and multi-byte
  // UTF-8 names both count as valid.
  for (const char* valid : {"plain.txt", "F\xc3\xbcnf Gr\xc3\xbc\xc3\x9f" "e.txt"}) {
    entry.Name = valid;
    ctx.BeginFile("/daten", entry);
    EXPECT_TRUE(ctx.NameIsValidUtf8()) << valid;
    ctx.EndFile();
  }
}

TEST(FileColumnContext, AttributeLettersFromTheFileSystem) {
  test::TestDir dir;
  dir.WriteFile(".hidden", "x");
  // chmod 0444 makes the file read-only; together with the leading dot this gives the letters H
  // and R.
  chmod((dir / ".hidden").c_str(), 0444);
  dir.WriteFile("target", "x");
  ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
  // ftruncate to 1 MiB without writing leaves a hole, which makes the file sparse on file systems
  // that support holes.
  const int fd = open((dir / "sparse").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 1 << 20), 0);
  close(fd);

  Walked w(dir.Path());
  FileColumnContext ctx({}, {});
  const std::map<std::string, std::string> want = {
      {".hidden", "HR"}, {"link", "Rp"}, {"sparse", "Sf"}, {"target", ""}};
  // The link's letters differ from its target's, so attributes are taken from the link itself.
  for (const auto& [name, letters] : want) {
    ctx.BeginFile(w.Folder(), w.Entry(name));
    EXPECT_EQ(Col(ctx, fstFileAttrib), letters) << name;
    ctx.EndFile();
  }
}

TEST(FileColumnContext, ChecksumsAndFailuresStayInTheirColumns) {
  test::TestDir dir;
  dir.WriteFile("abc.bin", "abc");
  ASSERT_EQ(mkfifo((dir / "pipe.html").c_str(), 0600), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "dangling.bin").c_str()), 0);

  ColumnRunSettings settings;
  // All three digest columns are chosen, with a name column between them.
  settings.Columns = {fstChecksumMD5, fstFileNameExtReal, fstChecksumSHA1, fstChecksumCRC32};
  FileColumnContext ctx(settings, {});
  Walked w(dir.Path());
  ctx.BeginFile(w.Folder(), w.Entry("abc.bin"));
  // Digests of the three bytes "abc": MD5 and SHA-1 in lowercase hex, CRC-32 in uppercase.
  EXPECT_EQ(Col(ctx, fstChecksumMD5), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Col(ctx, fstChecksumSHA1), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Col(ctx, fstChecksumCRC32), "352441C2");
  ctx.EndFile();

  // A FIFO is never opened (that would block); a dangling link cannot be read. Their
  // checksum and title columns stay empty, the columns after them are still computed.
  for (const char* name : {"pipe.html", "dangling.bin"}) {
    ctx.BeginFile(w.Folder(), w.Entry(name));
    EXPECT_EQ(Col(ctx, fstChecksumMD5), "") << name;
    EXPECT_EQ(Col(ctx, fstHTMLTitle), "") << name;
    EXPECT_EQ(Col(ctx, fstFileNameExtReal), name);
    EXPECT_EQ(Col(ctx, fstChecksumCRC32), "") << name;
    ctx.EndFile();
  }
}

TEST(FileColumnContext, TitleUrlAndLinkColumnsGoByExtension) {
  test::TestDir dir;
  // The same title text under .HTM and .txt: the extension decides, and its case is ignored.
  dir.WriteFile("page.HTM", "<title>Start</title>");
  dir.WriteFile("page.txt", "<title>Start</title>");
  dir.WriteFile("site.URL", "[InternetShortcut]\nURL=https://example.org\n");
  dir.WriteFile("doc.lnk", "not a link");

  ColumnServices services;
  std::vector<std::string> linkCalls;
  // The fake records each file it is asked about, so the test can show that only .lnk files reach
  // it.
  services.LinkDescription = [&](const ColumnFile& f, std::string& d) {
    linkCalls.emplace_back(f.Name);
    d = "Kommentar";
    return true;
  };
  FileColumnContext ctx({}, std::move(services));
  Walked w(dir.Path());
  const std::map<std::string, std::array<const char*, 3>> want = {
      {"page.HTM", {"Start", "", ""}},
      {"page.txt", {"", "", ""}},
      {"site.URL", {"", "https://example.org", ""}},
      {"doc.lnk", {"", "", "Kommentar"}},
  };
  for (const auto& [name, values] : want) {
    ctx.BeginFile(w.Folder(), w.Entry(name));
    EXPECT_EQ(Col(ctx, fstHTMLTitle), values[0]) << name;
    EXPECT_EQ(Col(ctx, fstURL), values[1]) << name;
    EXPECT_EQ(Col(ctx, fstLinkDesc), values[2]) << name;
    ctx.EndFile();
  }
  // Only doc.lnk reached LinkDescription, although its content is not a real link; the fake
  // answers regardless.
  EXPECT_EQ(linkCalls, std::vector<std::string>{"doc.lnk"});
}

// A reader that records how it is driven.
struct FakeReader : IColumnReader {
  // Loads and releases are counted through pointers into the test's maps, so the counts outlive
  // the reader, which ColumnServices owns through a unique_ptr.
  FakeReader(ReaderKind kind, TFileSelType column, std::string ext, bool succeeds, int* loads,
             int* releases)
      : FKind(kind), FColumn(column), FExt(std::move(ext)), FSucceeds(succeeds), FLoads(loads),
        FReleases(releases) {}
  ReaderKind Kind() const override { return FKind; }
  bool Provides(TFileSelType c) const override { return c == FColumn; }
  // "*" accepts any extension, yet a file without extension still reaches no reader, as the
  // "noext" case shows.
  bool Accepts(const ColumnFile& f) const override { return FExt == "*" || f.FileExt == FExt; }
  bool Load(const ColumnFile&) override {
    ++*FLoads;
    // FThrows lets a case make Load throw after setup, to show the context keeps the exception to
    // this reader's columns.
    if (FThrows) throw std::runtime_error("damaged");
    return FSucceeds;
  }
  // For an unloaded file the value is empty and plain is "0", so a case can tell the reader was
  // asked without having loaded.
  void Value(TFileSelType, bool loaded, const FormatSettings&, std::string& plain,
             std::string& value) override {
    value = loaded ? "data" : "";
    if (!loaded) plain = "0";
  }
  void Release() override { ++*FReleases; }

  ReaderKind FKind;
  TFileSelType FColumn;
  std::string FExt;
  bool FSucceeds;
  bool FThrows = false;
  int* FLoads;
  int* FReleases;
};

TEST(FileColumnContext, ReadersRunLazilyOnceAndTheFirstClaimsTheFile) {
  test::TestDir dir;
  dir.WriteFile("photo.jpg", "x");
  dir.WriteFile("noext", "x");
  std::map<ReaderKind, int> loads, releases;
  ColumnServices services;
  // loads[k] and releases[k] create map entries at 0; std::map keeps their addresses stable as
  // more are added, so the pointers stay valid.
  const auto add = [&](ReaderKind k, TFileSelType c, const char* ext, bool ok) {
    services.Readers.push_back(std::make_unique<FakeReader>(k, c, ext, ok, &loads[k], &releases[k]));
    return static_cast<FakeReader*>(services.Readers.back().get());
  };
  add(ReaderKind::Document, fstOfficeTitle, "*", true);
  add(ReaderKind::Picture, fstImageWidth, ".jpg", true);
  add(ReaderKind::Exif, fstEXIFCamera, ".jpg", true);
  FakeReader* media = add(ReaderKind::Media, fstMmTitle, ".jpg", true);
  FileColumnContext ctx({}, std::move(services));
  Walked w(dir.Path());

  // Picture first: the EXIF reader still runs for the same photo; the media reader does not.
  ctx.BeginFile(w.Folder(), w.Entry("photo.jpg"));
  EXPECT_EQ(Col(ctx, fstImageWidth), "data");
  EXPECT_EQ(Col(ctx, fstEXIFCamera), "data");
  EXPECT_EQ(Col(ctx, fstImageWidth), "data");
  std::string plain;
  EXPECT_EQ(Col(ctx, fstMmTitle, &plain), "");
  EXPECT_EQ(plain, "0");  // the reader still answers for a file it did not load
  // The state stays NotTried rather than failed, since no Load was attempted.
  EXPECT_EQ(ctx.ReaderState(ReaderKind::Media), LoadState::NotTried);
  EXPECT_EQ(loads[ReaderKind::Picture], 1);
  EXPECT_EQ(loads[ReaderKind::Exif], 1);
  EXPECT_EQ(loads[ReaderKind::Media], 0);
  ctx.EndFile();
  // EndFile releases each loaded reader once.
  EXPECT_EQ(releases[ReaderKind::Picture], 1);
  EXPECT_EQ(releases[ReaderKind::Exif], 1);

  // The document reader claims the file first: the picture reader is not tried at all.
  ctx.BeginFile(w.Folder(), w.Entry("photo.jpg"));
  EXPECT_EQ(Col(ctx, fstOfficeTitle), "data");
  EXPECT_EQ(Col(ctx, fstImageWidth), "");
  EXPECT_EQ(loads[ReaderKind::Picture], 1);
  ctx.EndFile();

  // No extension: no reader is tried.
  ctx.BeginFile(w.Folder(), w.Entry("noext"));
  EXPECT_EQ(Col(ctx, fstOfficeTitle), "");
  // The document reader's count stays 1 even though it accepts "*".
  EXPECT_EQ(loads[ReaderKind::Document], 1);
  ctx.EndFile();

  // A reader that throws empties only its own columns.
  media->FThrows = true;
  ctx.BeginFile(w.Folder(), w.Entry("photo.jpg"));
  EXPECT_EQ(Col(ctx, fstMmTitle), "");
  // A throwing Load leaves the state NotAvailable, which differs from NotTried.
  EXPECT_EQ(ctx.ReaderState(ReaderKind::Media), LoadState::NotAvailable);
  EXPECT_EQ(Col(ctx, fstImageWidth), "data");
  EXPECT_EQ(Col(ctx, fstFileNameExtReal), "photo.jpg");
  ctx.EndFile();
}

TEST(FileColumnContext, TypeAndIconColumns) {
  test::TestDir dir;
  dir.WriteFile("bericht.pdf", "%PDF-1.4");
  dir.WriteFile("zweiter.PDF", "%PDF-1.4");
  dir.WriteFile("ohne", "?");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  MimeTypes mime;
  FileIcons icons;
  ColumnServices services;
  // Mime and Icons are plain pointers to objects the test keeps alive as long as the context.
  services.Mime = &mime;
  services.Icons = &icons;
  FileColumnContext ctx({}, std::move(services));
  Walked w(dir.Path());

  ctx.BeginFile(w.Folder(), w.Entry("bericht.pdf"));
  EXPECT_EQ(Col(ctx, fstFileExtDesc), "PDF-Dokument");
  EXPECT_EQ(Col(ctx, fstFileType), "PDF-Dokument");
  // The icon column prints an index into the FileIcons list, which is then mapped back to its MIME
  // type.
  const std::string icon = Col(ctx, fstFileIcon);
  ctx.EndFile();
  ASSERT_FALSE(icon.empty());
  EXPECT_EQ(icons.MimeTypeAt(std::stoi(icon)), "application/pdf");

  ctx.BeginFile(w.Folder(), w.Entry("zweiter.PDF"));
  EXPECT_EQ(Col(ctx, fstFileIcon), icon);  // one list entry per type
  ctx.EndFile();

  ctx.BeginFile(w.Folder(), w.Entry("ohne"));
  EXPECT_EQ(Col(ctx, fstFileType), "unbekannt");
  // A file of unknown type gets icon index 0.
  EXPECT_EQ(Col(ctx, fstFileIcon), "0");
  ctx.EndFile();

  ctx.BeginFile(w.Folder(), w.Entry("pipe"));
  EXPECT_NE(Col(ctx, fstFileType), "unbekannt");  // a FIFO is named as such
  ctx.EndFile();
}

}  // namespace
}  // namespace lw
