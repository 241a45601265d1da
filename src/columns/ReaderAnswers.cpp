// The wire forms of the reader jobs' parameters and answers, which the program and the
// reader modules share. Apart from the jobs themselves (DocumentJob.cpp, ...), so the program
// links none of the libraries the jobs read with.
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"

namespace lw {

using wire::WireReader;
using wire::WireWriter;

namespace {

/// The tags the EXIF columns ask for by name.
constexpr const char* kExifColumnTags[] = {"ExposureTime", "ShutterSpeedValue", "FocalLength", "FNumber",
                                           "ISOSpeedRatings", "ISO", "LensID", "Lens"};

}  // namespace

// ---- document ----

std::string EncodeDocumentJob(std::string_view name) {
  WireWriter w;
  w.Text(name);
  return w.Take();
}

// The field order here is the format itself, and DecodeDocInfo must read the same fields in the
// same order. That order is eleven texts, then the editing time, the three times as doubles, the
// three counts and Found.
std::string EncodeDocInfo(const TOfficeDocInfo& d) {
  WireWriter w;
  for (const std::string* t : {&d.Title, &d.Subject, &d.Author, &d.Keywords, &d.Comments, &d.Category,
                               &d.Template, &d.LastSavedBy, &d.RevisionNumber, &d.CreatingApplication,
                               &d.PageSizes})
    w.Text(*t);
  w.Int(d.EditingTimeSec);
  w.Real(d.LastPrinted);
  w.Real(d.Created);
  w.Real(d.LastSaved);
  w.Int(d.PageCount);
  w.Int(d.WordCount);
  w.Int(d.CharCount);
  w.Int(d.Found);
  return w.Take();
}

bool DecodeDocInfo(std::string_view data, TOfficeDocInfo& d) {
  // Cleared first, so that a message that fails to decode leaves an empty record rather than a
  // half-filled one.
  d.Clear();
  WireReader r(data);
  for (std::string* t : {&d.Title, &d.Subject, &d.Author, &d.Keywords, &d.Comments, &d.Category, &d.Template,
                         &d.LastSavedBy, &d.RevisionNumber, &d.CreatingApplication, &d.PageSizes})
    r.Text(*t);
  // Found is read as a 64-bit number, because Int32 would reject values above INT32_MAX that a
  // 32-bit unsigned field can hold. The value is then narrowed back to 32 bits.
  std::int64_t found = 0;
  r.Int32(d.EditingTimeSec);
  r.Real(d.LastPrinted);
  r.Real(d.Created);
  r.Real(d.LastSaved);
  r.Int32(d.PageCount);
  r.Int32(d.WordCount);
  r.Int32(d.CharCount);
  r.Int(found);
  d.Found = static_cast<std::uint32_t>(found);
  // AtEnd is false both after any failed read and when bytes are left over, and in both cases the
  // record is emptied again.
  if (!r.AtEnd()) d.Clear();
  return r.AtEnd();
}

// ---- picture ----

std::string EncodeImageSize(const ImageSize& size) {
  WireWriter w;
  w.Int(size.Width);
  w.Int(size.Height);
  return w.Take();
}

bool DecodeImageSize(std::string_view data, ImageSize& size) {
  WireReader r(data);
  r.Int32(size.Width);
  r.Int32(size.Height);
  // Unlike the other decoders, this one does not reset `size` on failure. A width or height of
  // zero or less counts as failure even when the bytes themselves were valid.
  return r.AtEnd() && size.Width > 0 && size.Height > 0;
}

// ---- exif ----

std::string EncodeExifJob(const ExifJobSettings& settings) {
  WireWriter w;
  w.Text(settings.FileExt);
  w.Text(settings.Tool.Program);
  w.Int(settings.Tool.Timeout.count());
  w.Int(static_cast<std::int64_t>(settings.Tool.MaxOutputBytes));
  w.Text(settings.Format.DecimalSeparator);
  w.Text(settings.Format.ThousandSeparator);
  // The count goes in front, so that the reader knows how many texts follow. A count of zero
  // stands for an empty list of tags.
  w.Int(static_cast<std::int64_t>(settings.ToolTags.size()));
  for (const std::string& tag : settings.ToolTags) w.Text(tag);
  return w.Take();
}

std::string EncodeExifResult(const TLmExifReader& x) {
  WireWriter w;
  w.Int(x.HasEXIF() ? 1 : 0);
  w.Text(x.CameraMake());
  w.Text(x.CameraModel());
  w.Text(x.DateTimeText());
  w.Int(x.Width());
  w.Int(x.Height());
  w.Int(x.FlashValue());
  // One text per name in kExifColumnTags, in that order. DecodeExifResult reads the same list, so
  // both sides must use this one array.
  for (const char* name : kExifColumnTags) w.Text(x.GetExifValue(name));
  return w.Take();
}

bool DecodeExifResult(std::string_view data, TLmExifReader& x) {
  WireReader r(data);
  std::int64_t hasExif = 0;
  // The values are decoded into locals, so that `x` is changed only once the whole message has
  // been checked, and on a bad message it is only Reset.
  std::string make, model, dateTime;
  int width = 0, height = 0, flash = 0;
  r.Int(hasExif);
  r.Text(make);
  r.Text(model);
  r.Text(dateTime);
  r.Int32(width);
  r.Int32(height);
  r.Int32(flash);
  ExifTagMap tags;
  for (const char* name : kExifColumnTags) {
    std::string value;
    // An empty value is not stored, so an empty tag and an absent tag decode alike. A failed read
    // does not stop the loop, because AtEnd below catches it.
    if (r.Text(value) && !value.empty()) tags.emplace(name, std::move(value));
  }
  if (!r.AtEnd()) {
    x.Reset();
    return false;
  }
  x.AssignResult(hasExif != 0, std::move(make), std::move(model), std::move(dateTime), width, height, flash,
                 std::move(tags));
  return true;
}

// ---- media ----

std::string EncodeMediaInfo(const TLmMediaInfo& m) {
  WireWriter w;
  w.Real(m.FDuration);
  w.Int(m.FBytesPerSek);
  w.Int(m.FWidth);
  w.Int(m.FHeight);
  w.Real(m.FAspectRatio);
  w.Text(m.FAspectRatioNice);
  w.Int(m.FFrames);
  w.Real(m.FFPS);
  w.Int(m.FYear);
  for (const std::string* t : {&m.FGenre, &m.FComment, &m.FTitle, &m.FArtist, &m.FAlbum}) w.Text(*t);
  w.Real(m.FAudioDuration);
  w.Int(m.FAudioBitRate);
  w.Int(m.FAudioSampleRate);
  w.Text(m.FAudioChannels);
  w.Int(m.FTrackNo);
  w.Text(m.FAudioCodecs);
  w.Text(m.FVideoCodecs);
  return w.Take();
}

bool DecodeMediaInfo(std::string_view data, TLmMediaInfo& m) {
  m.Clear();
  WireReader r(data);
  r.Real(m.FDuration);
  r.Int32(m.FBytesPerSek);
  r.Int32(m.FWidth);
  r.Int32(m.FHeight);
  r.Real(m.FAspectRatio);
  r.Text(m.FAspectRatioNice);
  // FFrames is read with the 64-bit Int, since a non-const reference to std::int64_t only binds to
  // a field of exactly that type. The frame count therefore keeps its full range, while the other
  // counts go through Int32.
  r.Int(m.FFrames);
  r.Real(m.FFPS);
  r.Int32(m.FYear);
  for (std::string* t : {&m.FGenre, &m.FComment, &m.FTitle, &m.FArtist, &m.FAlbum}) r.Text(*t);
  r.Real(m.FAudioDuration);
  r.Int32(m.FAudioBitRate);
  r.Int32(m.FAudioSampleRate);
  r.Text(m.FAudioChannels);
  r.Int32(m.FTrackNo);
  r.Text(m.FAudioCodecs);
  r.Text(m.FVideoCodecs);
  // As in DecodeDocInfo, the record is emptied when anything failed or bytes remain.
  if (!r.AtEnd()) m.Clear();
  return r.AtEnd();
}
}  // namespace lw
