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
  output.clear();
  std::lock_guard lock(FMutex);
  // An exiftool that served earlier requests may have ended meanwhile (it is killed when the
  // thread that started it ends, such as an earlier search): such a request is sent once
  // more to a fresh one. A file that makes exiftool end gets no second try.
  const bool served = FChild.Alive();
  const Outcome first = Request(options, fileName, output);
  if (first == Outcome::Answered) return true;
  if (first != Outcome::Ended || !served) return false;
  return Request(options, fileName, output) == Outcome::Answered;
}

ExifToolServer::Outcome ExifToolServer::Request(const std::vector<std::string>& options,
                                                const std::string& fileName, std::string& output) {
  output.clear();
  if (!EnsureStarted()) return Outcome::Failed;
  const auto deadline = ChildProcess::Clock::now() + FTimeout;
  // The answer ends with "{ready<number>}": a number nobody can guess, so that no text a
  // file puts into the output can end the answer early.
  const std::string number = std::to_string(FRandom() >> 1);
  std::string request;
  for (const std::string& option : options) request += ArgumentLine(option);
  // A name is never taken for an option, whatever it begins with. ("--" cannot mark the end
  // of the options here: exiftool would then take the request's end for a file name.)
  request += ArgumentLine(!fileName.empty() && fileName.front() == '-' ? "./" + fileName : fileName);
  request += ArgumentLine("-execute" + number);
  if (!FChild.Write(request, deadline)) {
    Restart();
    return Outcome::Ended;
  }
  const std::string marker = "{ready" + number + "}\n";
  std::size_t searched = 0;
  for (;;) {
    const std::size_t found = output.find(marker, searched > marker.size() ? searched - marker.size() : 0);
    if (found != std::string::npos && (found == 0 || output[found - 1] == '\n')) {
      output.resize(found);
      return Outcome::Answered;
    }
    searched = output.size();
    if (output.size() > FMaxOutput) break;
    const ChildProcess::ReadStatus status = FChild.Read(output, deadline);
    if (status == ChildProcess::ReadStatus::Closed) {
      Restart();
      output.clear();
      return Outcome::Ended;
    }
    if (status != ChildProcess::ReadStatus::Data) break;
  }
  // Hung or too talkative: this file gets no answer, the next one a fresh exiftool.
  Restart();
  output.clear();
  return Outcome::Failed;
}

}  // namespace lw
