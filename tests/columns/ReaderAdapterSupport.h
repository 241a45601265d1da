#pragma once
// Column values of real files through the per-file column context, as a search run asks for
// them: the file stat'ed the way the walk does, then one column after another.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "columns/DefaultColumnServices.h"
#include "columns/FileColumnContext.h"
#include "columns/ReaderWorkers.h"
#include "platform/DirEnum.h"
#include "support/TestDir.h"

namespace lw::test {

/// The picture list and exiftool of this machine, built once for all tests.
inline std::shared_ptr<const MediaReaderSettings> SharedMediaSettings() {
  static const auto settings =
      std::make_shared<const MediaReaderSettings>(MediaReaderSettings::Build(FormatSettings::German()));
  return settings;
}

/// Worker processes as a listing starts them, running the helper program of this build.
inline std::shared_ptr<ReaderWorkers> TestReaderWorkers() {
  return std::make_shared<ReaderWorkers>(DefaultReaderWorkerOptions(LW_READER_WORKER));
}

/// A context with every reader plugged in (no type names or icons) and one file at a time.
/// The outside formats are read in worker processes, as in a listing, unless `inProcess`.
class ReaderContext {
 public:
  explicit ReaderContext(bool inProcess = false)
      : FContext(ColumnRunSettings{}, MakeColumnServices(nullptr, nullptr, SharedMediaSettings(),
                                                         inProcess ? nullptr : TestReaderWorkers())) {}

  /// Starts `path` (an absolute file name) as the walk reports it.
  void Begin(const std::string& path) {
    FContext.EndFile();
    const std::size_t slash = path.rfind('/');
    FFolder = path.substr(0, slash);
    FDirFd = OpenDirPath(FFolder);
    FEntry = FileEntry{};
    FEntry.Name = path.substr(slash + 1);
    FEntry.DirFd = FDirFd.Get();
    StatEntry(FDirFd.Get(), FEntry);
    FContext.BeginFile(FFolder, FEntry);
  }

  /// Starts the file `name` in the open folder `dirFd` (named `folder`), as the walk reports
  /// files at any depth: nothing is opened by path.
  void BeginAt(UniqueFd dirFd, const std::string& folder, const std::string& name) {
    FContext.EndFile();
    FFolder = folder;
    FDirFd = std::move(dirFd);
    FEntry = FileEntry{};
    FEntry.Name = name;
    FEntry.DirFd = FDirFd.Get();
    StatEntry(FDirFd.Get(), FEntry);
    FContext.BeginFile(FFolder, FEntry);
  }

  /// One column: the display text, the sortable text in `plain`.
  std::string Col(TFileSelType column, std::string* plain = nullptr) {
    std::string p, v;
    FContext.PrintCol(column, p, v);
    if (plain) *plain = p;
    return v;
  }

  /// The display texts of `columns`, asked in that order.
  std::vector<std::string> Cols(const std::vector<TFileSelType>& columns) {
    std::vector<std::string> out;
    for (TFileSelType c : columns) out.push_back(Col(c));
    return out;
  }

  FileColumnContext& Context() { return FContext; }
  LoadState State(ReaderKind kind) const { return FContext.ReaderState(kind); }

 private:
  FileColumnContext FContext;
  std::string FFolder;
  UniqueFd FDirFd;
  FileEntry FEntry;
};

}  // namespace lw::test
