// EXIF data (exiv2, exiftool) as a reader worker's job (its wire forms are in ReaderAnswers.cpp).
#include <map>
#include <memory>
#include <vector>

#include "columns/ReaderWire.h"
#include "columns/ReaderWorkers.h"
#include "columns/media/ExifToolServer.h"

namespace lw {

using wire::WireReader;


namespace {

/// An EXIF job's parameters as the worker reads them.
bool DecodeExifJob(std::string_view parameters, ExifJobSettings& s) {
  WireReader r(parameters);
  std::int64_t timeout = 0, maxOutput = 0, tagCount = 0;
  r.Text(s.FileExt);
  r.Text(s.Tool.Program);
  r.Int(timeout);
  r.Int(maxOutput);
  r.Text(s.Format.DecimalSeparator);
  r.Text(s.Format.ThousandSeparator);
  if (!r.Int(tagCount) || tagCount < 0 || tagCount > 64 || maxOutput < 0 || timeout < 0) return false;
  s.ToolTags.resize(static_cast<std::size_t>(tagCount));
  for (std::string& tag : s.ToolTags) r.Text(tag);
  if (!r.AtEnd()) return false;
  s.Tool.Timeout = std::chrono::milliseconds(timeout);
  s.Tool.MaxOutputBytes = static_cast<std::size_t>(maxOutput);
  return true;
}

/// What sets a worker's reader apart: a job with other settings gets a reader of its own.
std::string SettingsKey(const ExifJobSettings& s) {
  std::string key = s.Tool.Program + '\0' + std::to_string(s.Tool.Timeout.count()) + '\0' +
                    std::to_string(s.Tool.MaxOutputBytes) + '\0' + s.Format.DecimalSeparator + '\0' +
                    s.Format.ThousandSeparator;
  for (const std::string& tag : s.ToolTags) key += '\0' + tag;
  return key;
}

/// exiftool's answers for jobs of the batch done ahead, by job number.
struct ToolAnswer {
  bool Answered = false;
  std::string Output;
};

}  // namespace

bool RunExifJob(const WorkerJob& job, std::string& reply) {
  if (job.Fd < 0) return false;
  ExifJobSettings s;
  if (!DecodeExifJob(job.Parameters, s)) return false;
  // One reader for the worker's life, so whatever it keeps between files stays.
  static std::unique_ptr<TLmExifReader> reader;
  static std::string readerSettings;
  static std::shared_ptr<ExifToolServer> server;
  static std::map<std::uint32_t, ToolAnswer> answersAhead;
  const std::string settingsKey = SettingsKey(s);
  if (!reader || readerSettings != settingsKey) {
    // One exiftool kept running for the worker's files (it ends with the worker).
    reader.reset();
    server.reset();
    if (!s.Tool.Program.empty())
      server = std::make_shared<ExifToolServer>(s.Tool.Program, s.Tool.Timeout, s.Tool.MaxOutputBytes);
    s.Tool.Server = server;
    reader = std::make_unique<TLmExifReader>(true, s.Tool, s.Format);
    reader->SetToolTags(s.ToolTags);
    readerSettings = settingsKey;
    answersAhead.clear();
  }
  // Answers kept for jobs of earlier batches are not wanted any more.
  answersAhead.erase(answersAhead.begin(), answersAhead.lower_bound(job.Number));
  if (!server || !TLmExifReader::ReadsWithTool(s.FileExt)) {
    if (!reader->ProcessFile(job.FdPath, s.FileExt) || !reader->HasEXIF()) return false;
    reply = EncodeExifResult(*reader);
    return true;
  }
  auto ahead = answersAhead.find(job.Number);
  if (ahead == answersAhead.end()) {
    // exiftool gets this file and the batch's next ones it reads with the same settings as
    // one write: one round trip to it serves them all.
    std::vector<const WorkerJob*> jobs = {&job};
    std::vector<std::string> names = {job.FdPath};
    for (std::size_t i = 0; i < job.FollowingCount; ++i) {
      const WorkerJob& next = job.Following[i];
      ExifJobSettings ns;
      if (next.Kind != job.Kind || next.Fd < 0 || !DecodeExifJob(next.Parameters, ns) ||
          !TLmExifReader::ReadsWithTool(ns.FileExt) || SettingsKey(ns) != settingsKey)
        continue;
      jobs.push_back(&next);
      names.push_back(next.FdPath);
    }
    std::vector<std::string> outputs;
    const std::vector<bool> answered =
        server->RunBatch(reader->ToolArguments(), names, outputs,
                                [&jobs](std::size_t index) { jobs[index]->NoteJob(jobs[index]->Number); });
    for (std::size_t i = 0; i < jobs.size(); ++i)
      answersAhead[jobs[i]->Number] = ToolAnswer{answered[i], std::move(outputs[i])};
    job.NoteJob(job.Number);
    ahead = answersAhead.find(job.Number);
  }
  ToolAnswer answer = std::move(ahead->second);
  answersAhead.erase(ahead);
  reader->Reset();
  if (answer.Answered) reader->ApplyToolOutput(answer.Output);
  if (!reader->HasEXIF()) return false;
  reply = EncodeExifResult(*reader);
  return true;
}

}  // namespace lw
