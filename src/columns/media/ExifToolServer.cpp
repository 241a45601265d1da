#include "columns/media/ExifToolServer.h"

#include <algorithm>

namespace lw {

ExifToolServer::ExifToolServer(std::string program, std::chrono::milliseconds timeout,
                               std::size_t maxOutputBytes)
    : FProgram(std::move(program)),
      FTimeout(timeout),
      FMaxOutput(maxOutputBytes),
      FRandom(std::random_device{}()) {}

ExifToolServer::~ExifToolServer() {
  std::lock_guard lock(FMutex);
  if (!FChild.Running()) return;
  // Asked to end, exiftool finishes on its own; the grace time bounds the wait.
  const auto deadline = ChildProcess::Clock::now() + std::chrono::milliseconds(200);
  FChild.Write(ArgumentLine("-stay_open") + ArgumentLine("False"), deadline);
  FChild.Stop(std::chrono::milliseconds(500));
}

std::string ExifToolServer::ArgumentLine(std::string_view argument) {
  std::string line = "#[CSTR]";
  for (const char c : argument) {
    if (c == '\\') line += "\\\\";
    else if (c == '\n') line += "\\n";
    else if (c == '\r') line += "\\r";
    else line += c;
  }
  line += '\n';
  return line;
}

bool ExifToolServer::EnsureStarted() {
  if (FChild.Alive()) return true;
  if (FProgram.empty()) return false;
  ++FStarts;
  return FChild.Start(FProgram, {"-stay_open", "True", "-@", "-"});
}

void ExifToolServer::Restart() { FChild.Stop(std::chrono::milliseconds(0)); }

bool ExifToolServer::Run(const std::vector<std::string>& options, const std::string& fileName,
                         std::string& output) {
  std::vector<std::string> outputs;
  const bool answered = RunBatch(options, {fileName}, outputs).front();
  output = std::move(outputs.front());
  return answered;
}

namespace {

/// How a file name is written into a request: never taken for an option, whatever it begins
/// with. ("--" cannot mark the end of the options here: exiftool would then take the
/// request's end for a file name.)
std::string RequestName(const std::string& name) {
  return !name.empty() && name.front() == '-' ? "./" + name : name;
}

/// The line exiftool begins a file's answer with when a request names several files.
constexpr std::string_view kFileLine = "======== ";

}  // namespace

std::vector<bool> ExifToolServer::RunBatch(const std::vector<std::string>& options,
                                           const std::vector<std::string>& fileNames,
                                           std::vector<std::string>& outputs,
                                           const std::function<void(std::size_t index)>& onFile) {
  const std::size_t count = fileNames.size();
  std::vector<bool> answered(count, false);
  outputs.assign(count, std::string());
  std::lock_guard lock(FMutex);
  std::size_t next = 0;
  bool retried = false;
  // After a request for several files went wrong, the batch's other files go one per request,
  // so that whatever went wrong costs only the file it happened on.
  bool oneByOne = false;
  while (next < count) {
    // An exiftool that served earlier requests may have ended meanwhile (it is killed when
    // the thread that started it ends, such as an earlier search): the first file sent to it
    // is sent once more to a fresh one. A file that makes a fresh exiftool end gets no
    // second try.
    const bool served = FChild.Alive();
    if (!EnsureStarted()) break;
    FReceived.clear();
    const bool shared = !oneByOne && count - next >= 2 &&
                        std::all_of(fileNames.begin() + static_cast<std::ptrdiff_t>(next), fileNames.end(),
                                    [](const std::string& name) { return FitsFileLine(name); });
    const Step step = shared ? RunShared(options, fileNames, next, outputs, answered, onFile)
                             : RunEach(options, fileNames, next, outputs, answered, onFile);
    if (step.Result == Outcome::Answered) {
      // A shared request that left files unanswered (exiftool skipped one) passes them on
      // one by one.
      if (shared && step.Next < count) oneByOne = true;
      next = step.Next;
      continue;
    }
    Restart();
    if ((step.Result == Outcome::Ended || step.Result == Outcome::Unsent) && step.Next == next && served &&
        !retried) {
      retried = true;  // the same files once more, to a fresh exiftool
      continue;
    }
    if (step.Result == Outcome::Unsent) break;
    if (shared) oneByOne = true;
    // The file exiftool failed on gets no answer; where that file is not known, none is
    // given up.
    next = step.Blamed ? step.Next + 1 : step.Next;
  }
  return answered;
}

bool ExifToolServer::FitsFileLine(std::string_view name) {
  return !name.empty() && name.find_first_of("\n\r") == std::string_view::npos;
}

ExifToolServer::Step ExifToolServer::RunEach(const std::vector<std::string>& options,
                                             const std::vector<std::string>& fileNames, std::size_t first,
                                             std::vector<std::string>& outputs, std::vector<bool>& answered,
                                             const std::function<void(std::size_t index)>& onFile) {
  // One request per file, all written at once. Each answer ends with "{ready<number>}": a
  // number nobody can guess, so that no text a file puts into the output can end an answer
  // early or pass for the next file's.
  const std::size_t count = fileNames.size();
  std::string request;
  std::vector<std::string> markers;
  for (std::size_t i = first; i < count; ++i) {
    const std::string number = std::to_string(FRandom() >> 1);
    for (const std::string& option : options) request += ArgumentLine(option);
    request += ArgumentLine(RequestName(fileNames[i]));
    request += ArgumentLine("-execute" + number);
    markers.push_back("{ready" + number + "}\n");
    ++FRequests;
  }
  if (!FChild.Write(request, ChildProcess::Clock::now() + FTimeout)) return {Outcome::Unsent, first};
  for (std::size_t i = first; i < count; ++i) {
    if (onFile) onFile(i);
    const Outcome outcome = ReadAnswer(markers[i - first], outputs[i], ChildProcess::Clock::now() + FTimeout);
    if (outcome != Outcome::Answered) {
      // Crashed, hung or too talkative: this file gets no answer.
      outputs[i].clear();
      return {outcome, i};
    }
    answered[i] = true;
  }
  return {Outcome::Answered, count};
}

ExifToolServer::Step ExifToolServer::RunShared(const std::vector<std::string>& options,
                                               const std::vector<std::string>& fileNames, std::size_t first,
                                               std::vector<std::string>& outputs, std::vector<bool>& answered,
                                               const std::function<void(std::size_t index)>& onFile) {
  // One request for all the files: exiftool's work per request is spared for all but one.
  // With several files it begins each file's answer with a line "======== " and the name as
  // it was sent, and "-v0" makes it write every line at once. The answers are taken by
  // position, file i's from the i-th such line to the next; the name only confirms the
  // position. (Values cannot forge such a line: exiftool turns control characters in them
  // into dots, and names with line breaks are never sent this way.) The file in progress is
  // always known: it gets the time limit from when it began, and it alone is lost when
  // exiftool crashes, hangs or floods on it.
  const std::size_t count = fileNames.size();
  const std::string number = std::to_string(FRandom() >> 1);
  std::string request;
  for (const std::string& option : options) request += ArgumentLine(option);
  request += ArgumentLine("-v0");
  for (std::size_t i = first; i < count; ++i) request += ArgumentLine(RequestName(fileNames[i]));
  request += ArgumentLine("-execute" + number);
  ++FRequests;
  const std::string marker = "{ready" + number + "}";
  if (!FChild.Write(request, ChildProcess::Clock::now() + FTimeout)) return {Outcome::Unsent, first};

  if (onFile) onFile(first);
  auto deadline = ChildProcess::Clock::now() + FTimeout;
  std::size_t begun = 0;  // files whose first line came
  bool inStep = true;     // every file line so far came in order, with the name sent
  std::string answer;     // the lines so far of the file in progress
  for (;;) {
    std::size_t pos = 0;
    bool ended = false;
    for (std::size_t eol; (eol = FReceived.find('\n', pos)) != std::string::npos;) {
      const std::string_view line(FReceived.data() + pos, eol - pos);
      pos = eol + 1;
      if (line == marker) {
        ended = true;
        break;
      }
      if (!inStep) continue;
      if (line.substr(0, kFileLine.size()) == kFileLine) {
        // The file before is done.
        if (begun > 0) {
          outputs[first + begun - 1] = std::move(answer);
          answered[first + begun - 1] = true;
        }
        answer.clear();
        const std::size_t index = first + begun;
        if (index >= count || line.substr(kFileLine.size()) != RequestName(fileNames[index])) {
          // Not the file expected (exiftool skipped one): the files from there on are asked
          // again, one by one.
          inStep = false;
          continue;
        }
        if (++begun > 1) {
          if (onFile) onFile(index);
          deadline = ChildProcess::Clock::now() + FTimeout;
        }
        continue;
      }
      // Lines before the first file and exiftool's closing counts ("    8 image files read")
      // belong to no file.
      if (begun == 0 || line.empty() || line.front() == ' ') continue;
      answer.append(line).push_back('\n');
    }
    FReceived.erase(0, pos);
    if (ended) {
      FReceived.clear();
      if (inStep && begun > 0) {
        outputs[first + begun - 1] = std::move(answer);
        answered[first + begun - 1] = true;
      }
      return {Outcome::Answered, first + begun};
    }
    Outcome failure = Outcome::Failed;
    if (answer.size() + FReceived.size() <= FMaxOutput) {
      const ChildProcess::ReadStatus status = FChild.Read(FReceived, deadline);
      if (status == ChildProcess::ReadStatus::Data) continue;
      if (status == ChildProcess::ReadStatus::Closed) failure = Outcome::Ended;
    }
    // Crashed, hung or too talkative on the file in progress. Where that is not known
    // (before the first file began, or after exiftool passed one over), on one of those not
    // answered: they are asked again one by one.
    FReceived.clear();
    if (!inStep || begun == 0) return {failure, first + begun, false};
    return {failure, first + begun - 1};
  }
}

ExifToolServer::Outcome ExifToolServer::ReadAnswer(const std::string& marker, std::string& output,
                                                   ChildProcess::Clock::time_point deadline) {
  output.clear();
  std::size_t searched = 0;
  for (;;) {
    std::size_t from = searched > marker.size() ? searched - marker.size() : 0;
    for (std::size_t found; (found = FReceived.find(marker, from)) != std::string::npos; from = found + 1) {
      if (found == 0 || FReceived[found - 1] == '\n') {
        output.assign(FReceived, 0, found);
        FReceived.erase(0, found + marker.size());
        return Outcome::Answered;
      }
    }
    searched = FReceived.size();
    if (FReceived.size() > FMaxOutput) break;
    const ChildProcess::ReadStatus status = FChild.Read(FReceived, deadline);
    if (status == ChildProcess::ReadStatus::Closed) {
      FReceived.clear();
      return Outcome::Ended;
    }
    if (status != ChildProcess::ReadStatus::Data) break;
  }
  FReceived.clear();
  return Outcome::Failed;
}

}  // namespace lw
