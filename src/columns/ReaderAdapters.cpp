/*
 * Adapts five property readers to the column interface: Load reads one file and keeps the result
 * in the reader, Value formats one column from what was kept, and Release drops it. The document,
 * picture, EXIF and media readers try up to three ways in turn: an answer the workers already read
 * ahead (Answered), a job on the file just opened (Read), and finally the job run in the program
 * through InProgramJobs. UseColumns puts a reader's ReaderJobSource in use with the workers when
 * one of its columns is asked for, and each destructor with workers calls ForgetSource, because
 * the source's lambdas point at the reader.
 */
#include "columns/ReaderAdapters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "columns/ColumnText.h"
#include "columns/ReaderModules.h"
#include "columns/ReaderWorkers.h"
#include "columns/media/ExifReader.h"
#include "columns/media/LmMediaInfo.h"
#include "columns/media/MediaTypes.h"
#include "columns/readers/DocInfo.h"
#include "platform/ImageProbe.h"
#include "platform/ReadOnlyFile.h"

namespace lw {
namespace {

// Both ends are included, so a family is every column numbered from first to last.
bool InRange(TFileSelType column, TFileSelType first, TFileSelType last) {
  return column >= first && column <= last;
}

// Only space, tab, CR and LF count as blank; empty text is blank too.
bool IsBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

/// A moment as the date columns take it; nothing for the empty value 0 or a value outside
/// the calendar.
std::optional<LocalMoment> MomentOf(TDateTime value) {
  // Years 1 to 9999 only: a damaged file can store any number here.
  constexpr TDateTime kFirstDay = -693593, kAfterLastDay = 2958466;
  // NaN compares false with both bounds, so without the isfinite test it would pass the range
  // check and reach DecodeDate; zero is the empty value and gives nothing.
  if (value == 0 || !std::isfinite(value) || value < kFirstDay || value >= kAfterLastDay)
    return std::nullopt;
  const DateParts d = DecodeDate(value);
  // A second guard after decoding: a value inside the range can still decode to a year below 1.
  if (d.year < 1) return std::nullopt;
  const TimeParts t = DecodeTime(value);
  LocalMoment m;
  m.Year = d.year;
  m.Month = d.month;
  m.Day = d.day;
  m.Hour = t.hour;
  m.Minute = t.minute;
  m.Second = t.second;
  return m;
}

/// The job a column reader hands to the workers, for the file at hand and the ones the
/// workers read ahead.
template <class Reader>
ReaderJobSource JobSource(ReaderJob job, const Reader* reader) {
  // The lambdas keep a raw pointer to the reader, so the source is only valid while the reader
  // lives; the destructors call ForgetSource for that reason.
  ReaderJobSource source;
  source.Job = job;
  source.Accepts = [reader](const ColumnFile& file) { return reader->Accepts(file); };
  source.Parameters = [reader](const ColumnFile& file) { return reader->JobParameters(file); };
  return source;
}

/// Puts a reader's source in use when the run asks for one of its columns, so the workers
/// read its files ahead from the first file on.
template <class Reader>
void UseSourceFor(const Reader& reader, ReaderWorkers* workers, const ReaderJobSource& source,
                  const std::vector<TFileSelType>& columns) {
  // With no workers nothing is put in use; otherwise the source is used only if at least one asked
  // column belongs to this reader.
  if (workers && std::any_of(columns.begin(), columns.end(), [&reader](TFileSelType c) { return reader.Provides(c); }))
    workers->UseSource(source);
}

/// A reader's jobs in the program, through its family's module: a module that cannot be
/// loaded costs the family's columns and one warning per run.
class InProgramJobs {
 public:
  // One instance per reader, so the one-warning rule below counts per reader.
  InProgramJobs(ReaderJob job, ReaderWarningSink onWarning) : FJob(job), FOnWarning(std::move(onWarning)) {}

  // Runs the job in this process on the already opened file's descriptor and path and returns the
  // status unchanged; only Failed can warn, NoData and NotRun stay silent.
  ReaderJobStatus Run(std::string_view parameters, const ReadOnlyFile& file, std::string& data) {
    std::string error;
    const ReaderJobStatus status = RunReaderJobInProgram(FJob, parameters, file.Fd(), file.Path(), data, error);
    // FWarned makes only the first failure warn; later failures of the same reader still return
    // Failed but print nothing.
    if (status == ReaderJobStatus::Failed && !FWarned) {
      FWarned = true;
      const std::string line = ReaderModuleWarning(error);
      if (FOnWarning) {
        FOnWarning(line);
      } else {
        std::fprintf(stderr, "%s\n", line.c_str());
      }
    }
    return status;
  }

 private:
  ReaderJob FJob;
  ReaderWarningSink FOnWarning;
  // Set once and never cleared, so it lasts as long as the reader.
  bool FWarned = false;
};

// value gets the short date, one blank and the long time in the listing's format; plainValue gets
// the ISO form used for sorting.
void DateTimeColumn(const LocalMoment& m, const FormatSettings& fs, std::string& plainValue,
                    std::string& value) {
  AppendShortDate(value, m, fs);
  value += ' ';
  AppendLongTime(value, m, fs);
  AppendIsoDateTime(plainValue, m);
}

// ---- document properties ------------------------------------------------------------------

class DocumentColumnReader final : public IColumnReader {
 public:
  // FSource is built from this before the body runs; the body then narrows its Accepts so legacy
  // office files are never handed to a worker, leaving them to Load's own path.
  DocumentColumnReader(std::shared_ptr<ReaderWorkers> workers, ReaderWarningSink onWarning)
      : FWorkers(std::move(workers)),
        FSource(JobSource(ReaderJob::Document, this)),
        FInProgram(ReaderJob::Document, std::move(onWarning)) {
    // Legacy office files are read here (see Load), never by a worker.
    FSource.Accepts = [this](const ColumnFile& file) { return Accepts(file) && !IsMSOfficeDocInfoFile(file.Name); };
  }

  // Without ForgetSource the workers could call the Accepts and Parameters lambdas after this
  // reader is gone.
  ~DocumentColumnReader() override {
    if (FWorkers) FWorkers->ForgetSource(FSource.Job);
  }

  ReaderKind Kind() const override { return ReaderKind::Document; }

  bool Provides(TFileSelType column) const override {
    return InRange(column, fstOfficeTitle, fstOfficeModifyDate);
  }

  bool Accepts(const ColumnFile& file) const override {
    return IsMSOfficeDocInfoFile(file.Name) || IsOpenOfficeDocInfoFile(file.Name) ||
           IsPDFDocInfoFile(file.Name);
  }

  // Order matters: a read-ahead answer is taken first without opening the file, then the opened
  // file goes to a worker, then legacy binary files go to the bounded reader, and anything left
  // goes to the module in the program. NoData or Failed from a worker ends the load with false;
  // only NotRun falls through to the next way.
  bool Load(const ColumnFile& file) override {
    // The category fallback belongs to one file, so it is dropped before anything else.
    FCategoryFallback.reset();
    std::string data;
    // Legacy office files stay open for their category (see Value).
    if (FWorkers && !IsMSOfficeDocInfoFile(file.Name)) {
      switch (FWorkers->Answered(FSource, file, data)) {
        case ReaderJobStatus::Done: return DecodeDocInfo(data, FInfo);
        case ReaderJobStatus::NoData:
        case ReaderJobStatus::Failed: FInfo.Clear(); return false;
        case ReaderJobStatus::NotRun: break;
      }
    }
    // The file is kept in a member, unlike the other readers, because Value may read the category
    // from it after Load returns.
    FFile = ReadOnlyFile(file.DirFd, file.OpenName);
    if (!FFile.IsOpen()) return false;
    // The family comes from the listed name; the reader opens the checked file.
    if (FWorkers) {
      switch (FWorkers->Read(FSource, file, FFile.Fd(), data)) {
        case ReaderJobStatus::Done: return DecodeDocInfo(data, FInfo);
        case ReaderJobStatus::NoData:
        case ReaderJobStatus::Failed: FInfo.Clear(); return false;
        case ReaderJobStatus::NotRun: break;
      }
    }
    // Legacy binary office files are read by our own bounded reader; the rest (the zipped
    // formats among them) by the module.
    if (IsMSOfficeDocInfoFile(file.Name))
      if (const std::optional<bool> read = GetBinaryOfficeDocInfo(FFile.Path(), FInfo)) return *read;
    // The same parameters as JobParameters, so a job gives the same answer in a worker and in the
    // program.
    if (FInProgram.Run(EncodeDocumentJob(file.Name), FFile, data) == ReaderJobStatus::Done)
      return DecodeDocInfo(data, FInfo);
    FInfo.Clear();
    return false;
  }

  void Value(TFileSelType column, bool loaded, const FormatSettings& fs, std::string& plainValue,
             std::string& value) override {
    if (!loaded) return;
    const TOfficeDocInfo& d = FInfo;
    switch (column) {
      case fstOfficeTitle: value = d.Title; return;
      case fstOfficeSubject: value = d.Subject; return;
      case fstOfficeAuthor: value = d.Author; return;
      case fstOfficeKeywords: value = d.Keywords; return;
      case fstOfficeComments: value = JoinLines(d.Comments); return;
      // When the joined category is blank, the summary property set is looked up once per file and
      // the result cached in FCategoryFallback; a file that is not open caches an empty string, so
      // the lookup is not retried.
      case fstOfficeCategory:
        value = JoinLines(d.Category);
        if (IsBlank(value)) {
          // Files that keep the category in the document summary property set only.
          if (!FCategoryFallback)
            FCategoryFallback = FFile.IsOpen() ? GetFileSummaryInfo(FFile.Path(), readers::GUID_DocumentSummaryInformation(), 2)
                                               : std::string();
          value = *FCategoryFallback;
        }
        return;
      case fstOfficeTemplate: value = d.Template; return;
      case fstOfficeLastSavedBy: value = d.LastSavedBy; return;
      case fstOfficeRevisionNumber: value = d.RevisionNumber; return;
      // Seconds become hours and minutes, for example 3725 gives "1:02".
      case fstOfficeEditingTimeSec: value = EditingTimeText(d.EditingTimeSec, fs); return;
      case fstOfficeLastPrinted:
        // Only positive moments are shown; zero, negative and out-of-calendar values leave both
        // outputs empty.
        if (d.LastPrinted > 0)
          if (const auto m = MomentOf(d.LastPrinted)) DateTimeColumn(*m, fs, plainValue, value);
        return;
      case fstOfficePageCount: value = std::to_string(d.PageCount); return;
      case fstOfficeWordCount: value = std::to_string(d.WordCount); return;
      case fstOfficeCharCount: value = std::to_string(d.CharCount); return;
      case fstOfficeCreatingApplication: value = d.CreatingApplication; return;
      case fstOfficePageSizes: value = d.PageSizes; return;
      case fstOfficeCreateTime:
      case fstOfficeModifyTime:
      case fstOfficeCreateDate:
      case fstOfficeModifyDate: {
        // The create columns read Created, the modify columns LastSaved; the date and time pairs
        // then split at the next test.
        const bool created = column == fstOfficeCreateTime || column == fstOfficeCreateDate;
        // A document that stores no such moment leaves the column empty rather than showing
        // the calendar's day zero.
        const auto m = MomentOf(created ? d.Created : d.LastSaved);
        if (!m) return;
        if (column == fstOfficeCreateDate || column == fstOfficeModifyDate) {
          AppendShortDate(value, *m, fs);
          AppendIsoDate(plainValue, *m);
        } else {
          AppendLongTime(value, *m, fs);
          AppendIsoTime(plainValue, *m);
        }
        return;
      }
      default:
        return;
    }
  }

  // Also closes the file kept for the category fallback.
  void Release() override {
    FInfo.Clear();
    FCategoryFallback.reset();
    FFile.Close();
  }

  void UseColumns(const std::vector<TFileSelType>& columns) override {
    UseSourceFor(*this, FWorkers.get(), FSource, columns);
  }

  // Called by the workers through FSource to build the jobs they read ahead.
  std::string JobParameters(const ColumnFile& file) const { return EncodeDocumentJob(file.Name); }

 private:
  std::shared_ptr<ReaderWorkers> FWorkers;
  ReaderJobSource FSource;
  InProgramJobs FInProgram;
  ReadOnlyFile FFile;
  TOfficeDocInfo FInfo;
  // Unset means the fallback has not been looked up for the current file yet.
  std::optional<std::string> FCategoryFallback;
};

// ---- version resource ---------------------------------------------------------------------

class VersionColumnReader final : public IColumnReader {
 public:
  ReaderKind Kind() const override { return ReaderKind::VersionInfo; }

  bool Provides(TFileSelType column) const override {
    return InRange(column, fstVerCompanyName, fstVerFileFunction);
  }

  bool Accepts(const ColumnFile& file) const override { return IsFileVersionInfoFile(file.Name); }

  // No workers or module here: the file is read in the program and closed when Load returns, since
  // the opened file is local.
  bool Load(const ColumnFile& file) override {
    const ReadOnlyFile opened(file.DirFd, file.OpenName);
    return opened.IsOpen() && GetFileVersionInfo(opened.Path(), FInfo);
  }

  void Value(TFileSelType column, bool loaded, const FormatSettings&, std::string&,
             std::string& value) override {
    // An unloaded file leaves value untouched.
    if (!loaded) return;
    switch (column) {
      case fstVerCompanyName: value = FInfo.CompanyName; return;
      case fstVerFileDescription: value = FInfo.FileDescription; return;
      case fstVerFileVersion: value = FInfo.FileVersion; return;
      case fstVerInternalName: value = FInfo.InternalName; return;
      case fstVerCopyright: value = FInfo.Copyright; return;
      case fstVerTrademarks: value = FInfo.Trademarks; return;
      case fstVerOriginalFileName: value = FInfo.OriginalFileName; return;
      case fstVerProductName: value = FInfo.ProductName; return;
      case fstVerProductVersion: value = FInfo.ProductVersion; return;
      case fstVerComments: value = FInfo.Comments; return;
      case fstVerFileFunction: value = FInfo.FileFunction; return;
      default: return;
    }
  }

  void Release() override { FInfo.Clear(); }

 private:
  TFileVersionInfo FInfo;
};

// ---- picture ------------------------------------------------------------------------------

class PictureColumnReader final : public IColumnReader {
 public:
  PictureColumnReader(std::shared_ptr<const MediaReaderSettings> media, std::shared_ptr<ReaderWorkers> workers,
                      ReaderWarningSink onWarning)
      : FMedia(std::move(media)),
        FWorkers(std::move(workers)),
        FSource(JobSource(ReaderJob::Picture, this)),
        FInProgram(ReaderJob::Picture, std::move(onWarning)) {
    // Pictures named as the formats whose header is read here are not read ahead by a worker.
    FSource.Accepts = [this](const ColumnFile& file) {
      // These extensions are left out of read-ahead because Load reads their header itself and
      // never needs a worker for them.
      return Accepts(file) && !ExtensionInList(file.FileExt, "*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.tif;*.tiff");
    };
  }

  ~PictureColumnReader() override {
    if (FWorkers) FWorkers->ForgetSource(FSource.Job);
  }

  ReaderKind Kind() const override { return ReaderKind::Picture; }

  bool Provides(TFileSelType column) const override {
    return column == fstImageWidth || column == fstImageHeight;
  }

  bool Accepts(const ColumnFile& file) const override {
    // Without media settings no picture is accepted.
    return FMedia && ExtensionInList(file.FileExt, FMedia->PictureExts);
  }

  // The header probe runs first; if it decided, its result is final, even when it found no size.
  // Otherwise a worker reads the file, and only NotRun falls back to the in-program job with empty
  // parameters. A Done answer that does not decode leaves FSize empty, so Load returns false.
  bool Load(const ColumnFile& file) override {
    FSize.reset();
    const ReadOnlyFile opened(file.DirFd, file.OpenName);
    if (!opened.IsOpen()) return false;
    // PNG, TIFF and JPEG carry their size in a header that is read here, bounded, without a
    // decoder: no worker is needed for the commonest pictures.
    bool decided = false;
    FSize = HeaderImageSize(opened.Fd(), decided);
    if (decided) return FSize.has_value();
    std::string data;
    ImageSize size;
    ReaderJobStatus status = ReaderJobStatus::NotRun;
    if (FWorkers) status = FWorkers->Read(FSource, file, opened.Fd(), data);
    if (status == ReaderJobStatus::NotRun) status = FInProgram.Run({}, opened, data);
    if (status == ReaderJobStatus::Done && DecodeImageSize(data, size)) FSize = size;
    return FSize.has_value();
  }

  void Value(TFileSelType column, bool loaded, const FormatSettings&, std::string&,
             std::string& value) override {
    // The column number is passed on as a MediaColumn.
    if (loaded && FSize) value = PictureColumnText(static_cast<MediaColumn>(column), *FSize);
  }

  void Release() override { FSize.reset(); }

  void UseColumns(const std::vector<TFileSelType>& columns) override {
    UseSourceFor(*this, FWorkers.get(), FSource, columns);
  }

  std::string JobParameters(const ColumnFile&) const { return {}; }

 private:
  std::shared_ptr<const MediaReaderSettings> FMedia;
  std::shared_ptr<ReaderWorkers> FWorkers;
  ReaderJobSource FSource;
  InProgramJobs FInProgram;
  std::optional<ImageSize> FSize;
};

// ---- EXIF data ----------------------------------------------------------------------------

class ExifColumnReader final : public IColumnReader {
 public:
  // FReader's initializer reads FMedia, which works only because FMedia is declared before
  // FReader; without settings it gets default tool settings and the German format.
  ExifColumnReader(std::shared_ptr<const MediaReaderSettings> media, std::shared_ptr<ReaderWorkers> workers,
                   ReaderWarningSink onWarning)
      : FMedia(std::move(media)),
        FWorkers(std::move(workers)),
        FSource(JobSource(ReaderJob::Exif, this)),
        FInProgram(ReaderJob::Exif, std::move(onWarning)),
        FReader(true, FMedia ? FMedia->ExifTool : ExifToolSettings{},
                FMedia ? FMedia->Format : FormatSettings::German()) {
    // exiftool, kept running by a worker, is started once per listing: its files go to one.
    FSource.OneWorker = [](const ColumnFile& file) { return TLmExifReader::ReadsWithTool(file.FileExt); };
  }

  ~ExifColumnReader() override {
    if (FWorkers) FWorkers->ForgetSource(FSource.Job);
  }

  ReaderKind Kind() const override { return ReaderKind::Exif; }

  bool Provides(TFileSelType column) const override {
    return InRange(column, fstEXIFPhotoDate, fstEXIFLensID);
  }

  bool Accepts(const ColumnFile& file) const override {
    return ExtensionInList(file.FileExt, ExifFileTypes());
  }

  // Decoding alone is not enough: a Done answer that decodes but has no EXIF still gives false, so
  // the column treats the file as no photo.
  bool Load(const ColumnFile& file) override {
    // A file counts as a photo only when it holds camera data.
    std::string data;
    if (FWorkers) {
      switch (FWorkers->Answered(FSource, file, data)) {
        case ReaderJobStatus::Done: return DecodeExifResult(data, FReader) && FReader.HasEXIF();
        case ReaderJobStatus::NoData:
        case ReaderJobStatus::Failed: FReader.Reset(); return false;
        case ReaderJobStatus::NotRun: break;
      }
    }
    const ReadOnlyFile opened(file.DirFd, file.OpenName);
    if (!opened.IsOpen()) return false;
    if (FWorkers) {
      switch (FWorkers->Read(FSource, file, opened.Fd(), data)) {
        case ReaderJobStatus::Done: return DecodeExifResult(data, FReader) && FReader.HasEXIF();
        case ReaderJobStatus::NoData:
        case ReaderJobStatus::Failed: FReader.Reset(); return false;
        case ReaderJobStatus::NotRun: break;
      }
    }
    if (FInProgram.Run(JobParameters(file), opened, data) == ReaderJobStatus::Done)
      return DecodeExifResult(data, FReader) && FReader.HasEXIF();
    FReader.Reset();
    return false;
  }

  void Value(TFileSelType column, bool loaded, const FormatSettings& fs, std::string& plainValue,
             std::string& value) override {
    // The photo-date column is filled even for unloaded files, so files without camera data still
    // get their sort text "0".
    if (column == fstEXIFPhotoDate) {
      ExifPhotoDateColumn(loaded, loaded ? std::string_view(FReader.DateTimeText()) : std::string_view(),
                          fs, plainValue, value);
      return;
    }
    if (loaded) value = ExifColumnText(static_cast<MediaColumn>(column), FReader);
  }

  void Release() override { FReader.Reset(); }

  // The tags are set before the source is put in use, so JobParameters, which the workers call for
  // read-ahead jobs, already carries the tags these columns need.
  void UseColumns(const std::vector<TFileSelType>& columns) override {
    // exiftool reports only the tags these columns are made from.
    std::vector<int> numbers(columns.begin(), columns.end());
    FReader.SetToolTags(ExifToolTagsFor(numbers));
    UseSourceFor(*this, FWorkers.get(), FSource, columns);
  }

  // Packs everything a worker needs to read the file as Load would: the extension, the asked tags
  // and, when settings exist, the tool settings and format; without settings those two keep
  // ExifJobSettings' defaults.
  std::string JobParameters(const ColumnFile& file) const {
    ExifJobSettings settings;
    settings.FileExt = std::string(file.FileExt);
    settings.ToolTags = FReader.AskedToolTags();
    if (FMedia) {
      settings.Tool = FMedia->ExifTool;
      settings.Format = FMedia->Format;
    }
    return EncodeExifJob(settings);
  }

 private:
  std::shared_ptr<const MediaReaderSettings> FMedia;
  std::shared_ptr<ReaderWorkers> FWorkers;
  ReaderJobSource FSource;
  InProgramJobs FInProgram;
  TLmExifReader FReader;
};

// ---- media information --------------------------------------------------------------------

class MediaColumnReader final : public IColumnReader {
 public:
  MediaColumnReader(std::shared_ptr<ReaderWorkers> workers, ReaderWarningSink onWarning)
      : FWorkers(std::move(workers)),
        FSource(JobSource(ReaderJob::Media, this)),
        FInProgram(ReaderJob::Media, std::move(onWarning)) {}

  ~MediaColumnReader() override {
    if (FWorkers) FWorkers->ForgetSource(FSource.Job);
  }

  ReaderKind Kind() const override { return ReaderKind::Media; }

  bool Provides(TFileSelType column) const override {
    return InRange(column, fstFilmWidth, fstAudioBitRate);
  }

  bool Accepts(const ColumnFile& file) const override {
    return ExtensionInList(file.FileExt, MediaFileTypes());
  }

  // Same order as the document reader: read-ahead answer, worker on the opened file, then the
  // in-program job; NoData and Failed end the load, and only NotRun moves to the next way.
  bool Load(const ColumnFile& file) override {
    std::string data;
    if (FWorkers) {
      switch (FWorkers->Answered(FSource, file, data)) {
        case ReaderJobStatus::Done: return DecodeMediaInfo(data, FInfo);
        case ReaderJobStatus::NoData:
        case ReaderJobStatus::Failed: FInfo.Clear(); return false;
        case ReaderJobStatus::NotRun: break;
      }
    }
    const ReadOnlyFile opened(file.DirFd, file.OpenName);
    if (!opened.IsOpen()) return false;
    if (FWorkers) {
      switch (FWorkers->Read(FSource, file, opened.Fd(), data)) {
        case ReaderJobStatus::Done: return DecodeMediaInfo(data, FInfo);
        case ReaderJobStatus::NoData:
        case ReaderJobStatus::Failed: FInfo.Clear(); return false;
        case ReaderJobStatus::NotRun: break;
      }
    }
    if (FInProgram.Run({}, opened, data) == ReaderJobStatus::Done) return DecodeMediaInfo(data, FInfo);
    FInfo.Clear();
    return false;
  }

  void Value(TFileSelType column, bool loaded, const FormatSettings& fs, std::string&,
             std::string& value) override {
    // Formatting of every media column, including empty facts, is left to MediaInfoColumnText.
    if (loaded) value = MediaInfoColumnText(static_cast<MediaColumn>(column), FInfo, fs);
  }

  void Release() override { FInfo.Clear(); }

  void UseColumns(const std::vector<TFileSelType>& columns) override {
    UseSourceFor(*this, FWorkers.get(), FSource, columns);
  }

  std::string JobParameters(const ColumnFile&) const { return {}; }

 private:
  std::shared_ptr<ReaderWorkers> FWorkers;
  ReaderJobSource FSource;
  InProgramJobs FInProgram;
  TLmMediaInfo FInfo;
};

}  // namespace

std::unique_ptr<IColumnReader> MakeDocumentColumnReader(std::shared_ptr<ReaderWorkers> workers,
                                                        ReaderWarningSink onWarning) {
  return std::make_unique<DocumentColumnReader>(std::move(workers), std::move(onWarning));
}

std::unique_ptr<IColumnReader> MakeVersionColumnReader() {
  return std::make_unique<VersionColumnReader>();
}

// A null media pointer gives a reader that accepts no file.
std::unique_ptr<IColumnReader> MakePictureColumnReader(
    std::shared_ptr<const MediaReaderSettings> media, std::shared_ptr<ReaderWorkers> workers,
    ReaderWarningSink onWarning) {
  return std::make_unique<PictureColumnReader>(std::move(media), std::move(workers), std::move(onWarning));
}

std::unique_ptr<IColumnReader> MakeExifColumnReader(
    std::shared_ptr<const MediaReaderSettings> media, std::shared_ptr<ReaderWorkers> workers,
    ReaderWarningSink onWarning) {
  return std::make_unique<ExifColumnReader>(std::move(media), std::move(workers), std::move(onWarning));
}

std::unique_ptr<IColumnReader> MakeMediaColumnReader(std::shared_ptr<ReaderWorkers> workers,
                                                     ReaderWarningSink onWarning) {
  return std::make_unique<MediaColumnReader>(std::move(workers), std::move(onWarning));
}

// Splits at CR, LF or a CR LF pair and joins with ", ", skipping the separator after a line ending
// in ", " and adding one blank after a line ending in ",". For example "a\r\nb,\nc" gives "a",
// then "a, ", then "a, b,", then "a, b, " and finally "a, b, c".
std::string JoinLines(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    out.append(line);
    if (end == std::string_view::npos) break;
    // A CR directly followed by LF is stepped over as one break, so CR LF gives no empty line.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    if (start >= text.size()) break;  // a final line break starts no further line
    // The separator is added only when another line follows, so the output never ends in ", ".
    if (line.size() >= 2 && line.substr(line.size() - 2) == ", ") continue;
    out += !line.empty() && line.back() == ',' ? " " : ", ";
  }
  return out;
}

// Rounds to whole minutes and prints hours without a limit: 3725 s gives (3725 + 30) / 60 = 62
// minutes, so "1:02"; 90000 s gives 1500 minutes, "25:00"; 29 s rounds to "0:00".
std::string EditingTimeText(std::int64_t seconds, const FormatSettings& fs) {
  const bool negative = seconds < 0;
  // The magnitude is taken in unsigned arithmetic, so the most negative int64 does not overflow
  // when negated; a negative input such as -3725 gives "-1:02", and -10 rounds to "-0:00".
  const std::uint64_t abs = negative ? 0 - static_cast<std::uint64_t>(seconds)
                                     : static_cast<std::uint64_t>(seconds);
  const std::uint64_t minutes = (abs + 30) / 60;  // half a minute rounds up
  std::string out = negative ? "-" : "";
  out += std::to_string(minutes / 60);
  out += fs.TimeSeparator;
  const std::uint64_t rest = minutes % 60;
  if (rest < 10) out += '0';
  out += std::to_string(rest);
  return out;
}

// Three outcomes for sorting: no camera data gives "0", camera data without a readable date gives
// the zero moment, and a readable date gives both texts through DateTimeColumn.
void ExifPhotoDateColumn(bool haveExif, std::string_view dateTimeText, const FormatSettings& fs,
                         std::string& plainValue, std::string& value) {
  if (!haveExif) {
    plainValue = "0";  // files without camera data sort before every photo
    return;
  }
  const std::optional<TDateTime> moment =
      dateTimeText.empty() ? std::nullopt : ParseExifDateTime(dateTimeText);
  const std::optional<LocalMoment> m = moment ? MomentOf(*moment) : std::nullopt;
  if (!m) {
    // As text this compares above "0", so photos with an unreadable date sort after files with no
    // camera data; the display text stays empty.
    plainValue = "1899-12-30 00:00:00";
    return;
  }
  DateTimeColumn(*m, fs, plainValue, value);
}

}  // namespace lw
