// Audio and video properties (MediaInfo) as a reader worker's job and its answer.
#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"

namespace lw {

using wire::WireReader;
using wire::WireWriter;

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
  if (!r.AtEnd()) m.Clear();
  return r.AtEnd();
}

bool RunMediaJob(const WorkerJob& job, std::string& reply) {
  if (job.Fd < 0) return false;
  TLmMediaInfo info;
  if (!info.LoadFromFile(job.FdPath)) return false;
  reply = EncodeMediaInfo(info);
  return true;
}

}  // namespace lw
