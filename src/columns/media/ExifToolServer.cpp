#include "columns/media/ExifToolServer.h"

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
  std::vector<std::string> markers;
  while (next < count) {
    // An exiftool that served earlier requests may have ended meanwhile (it is killed when
    // the thread that started it ends, such as an earlier search): the first file sent to it
    // is sent once more to a fresh one. A file that makes a fresh exiftool end gets no
    // second try.
    const bool served = FChild.Alive();
    if (!EnsureStarted()) break;
    FReceived.clear();
    // One request per file, all written at once. Each answer ends with "{ready<number>}": a
    // number nobody can guess, so that no text a file puts into the output can end an
    // answer early or pass for the next file's.
    std::string request;
    markers.clear();
    for (std::size_t i = next; i < count; ++i) {
      const std::string number = std::to_string(FRandom() >> 1);
      for (const std::string& option : options) request += ArgumentLine(option);
      // A name is never taken for an option, whatever it begins with. ("--" cannot mark the
      // end of the options here: exiftool would then take the request's end for a file name.)
      const std::string& name = fileNames[i];
      request += ArgumentLine(!name.empty() && name.front() == '-' ? "./" + name : name);
      request += ArgumentLine("-execute" + number);
      markers.push_back("{ready" + number + "}\n");
    }
    const std::size_t first = next;
    if (!FChild.Write(request, ChildProcess::Clock::now() + FTimeout)) {
      Restart();
      if (served && !retried) {
        retried = true;
        continue;
      }
      break;
    }
    for (std::size_t i = first; i < count; ++i) {
      if (onFile) onFile(i);
      const Outcome outcome = ReadAnswer(markers[i - first], outputs[i], ChildProcess::Clock::now() + FTimeout);
      if (outcome == Outcome::Answered) {
        answered[i] = true;
        next = i + 1;
        continue;
      }
      // Crashed, hung or too talkative: this file gets no answer, the ones after it go to a
      // fresh exiftool.
      Restart();
      outputs[i].clear();
      if (outcome == Outcome::Ended && i == first && served && !retried) retried = true;
      else next = i + 1;
      break;
    }
  }
  return answered;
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
