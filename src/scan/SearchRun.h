#pragma once
// A search run without the window: checks the settings, walks the chosen folders on the
// search thread behind a progress display, fills the listing table (one row per file, or per
// folder where the layout groups by folder), keeps the folder statistics, and finally sorts
// the table and fills the counter columns.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "columns/ChecksumPipeline.h"
#include "columns/FileColumnContext.h"
#include "columns/FileSelType.h"
#include "foundation/Messages.h"
#include "foundation/StringTable.h"
#include "scan/FileFilterSettings.h"
#include "scan/FolderList.h"
#include "scan/SearchThread.h"

namespace lw {

/// What a search shows while it runs: the progress window, or a progress line on a terminal.
class ISearchProgress {
 public:
  virtual ~ISearchProgress() = default;
  /// The title ("Dateien werden gesucht...").
  virtual void SetTitle(const std::string& text) = 0;
  /// The main text above the bar; called on the search thread.
  virtual void SetMainText(const std::string& text) = 0;
  /// The operation text; called on the search thread.
  virtual void SetOperationText(const std::string& text) = 0;
  /// Shows the progress and returns when Finish was called or the user cancelled. Calls
  /// `shown` once as soon as the progress is visible (this lets the search begin), and
  /// `cancel` when the user cancels (it stops the search and waits for it).
  virtual void Run(const std::function<void()>& shown, const std::function<void()>& cancel) = 0;
  /// The search has ended (called on the search thread): Run returns.
  virtual void Finish() = 0;
  /// The folder being read now (called on the search thread, a few times a second at most).
  virtual void SetFolder(const std::string& folder) { (void)folder; }
  /// A later phase of a long run begins ("Die Liste wird sortiert..."); after Finish.
  virtual void SetPhase(const std::string& text) { (void)text; }
};

/// Progress without a display: Run waits for the end of the search.
class WaitingSearchProgress : public ISearchProgress {
 public:
  void SetTitle(const std::string&) override {}
  void SetMainText(const std::string&) override {}
  void SetOperationText(const std::string&) override {}
  void Run(const std::function<void()>& shown, const std::function<void()>& cancel) override;
  void Finish() override;

 protected:
  std::mutex FMutex;
  std::condition_variable FCond;
  bool FFinished = false;
};

/// A progress line on standard error ("\r" + main text), for batch runs on a terminal.
class ConsoleSearchProgress : public WaitingSearchProgress {
 public:
  explicit ConsoleSearchProgress(std::FILE* out = stderr) : FOut(out) {}
  void SetMainText(const std::string& text) override;
  void Finish() override;

 private:
  std::FILE* FOut;
  std::mutex FLineMutex;
  bool FLineShown = false;
};

/// How the listing is laid out.
enum class TListLayout { List, Tree, FoldersOnly };

/// The wizard pages a failed check sends the user back to.
enum class TSearchPage { Folders, Files, Columns };

/// Everything a run takes from the dialog.
struct TSearchRunSettings {
  TListLayout Layout = TListLayout::List;
  bool GroupHeader = false;       ///< "Kopfzeile mit Ordnername"
  bool ShowEmptyFolders = false;  ///< "Leere Ordner ausgeben"
  bool CountAllSubdirs = false;   ///< "Ordner inkl. Unterordner aller Ebenen"
  std::vector<TFileSelType> Columns;  ///< "Spalten zum Auflisten", in order
  TFileSelType SortField = fstNone;
  bool SortDirectionAsc = true;
  TFileFilterSettings Filters;
  /// Trailing folder names of "Die letzten X Ordner".
  int DirRealDepth = 1;
  /// The tree symbols of the layout page.
  std::string TreeLevelSymbol, TreeLastSymbol, TreeMiddleSymbol;
  /// Stay on the file systems of the chosen folders.
  bool OneFileSystem = false;
  /// Threads of the walk (TFindFile::WalkThreads: 0 as the processors allow, 1, or 2).
  unsigned WalkThreads = 0;
};

/// A folder the search could not open or read, with the system's error number.
struct TFolderError {
  std::string Folder;
  int Error = 0;
};

class TSearchRun {
 public:
  static constexpr int ColPath = 0;
  static constexpr int ColIsDir = 1;
  static constexpr int ColFirstUserCol = 2;

  TSearchRun(TDirFolderList& foldersUser, IMessages& messages, ISearchProgress& progress)
      : FFoldersUser(foldersUser), FMessages(messages), FProgress(progress) {}
  ~TSearchRun();
  TSearchRun(const TSearchRun&) = delete;
  TSearchRun& operator=(const TSearchRun&) = delete;

  TSearchRunSettings Settings;
  /// Services for the column values (readers, type names, icons); none: plain columns only.
  std::function<ColumnServices()> MakeColumnServices;
  /// A failed check asks to show a page.
  std::function<void(TSearchPage page)> OnShowPage;
  /// The forward button is disabled (true) during the run and enabled again after it.
  std::function<void(bool busy)> OnBusy;
  /// The local time of the run's start (date periods count back from it); default: now.
  std::function<TDateTime()> Now;

  /// Checks folders, filters and columns (messages, page changes) and runs the search. True
  /// when the export may follow.
  bool StartSearchPre();
  /// The run proper (after StartSearchPre's checks).
  bool StartSearch();
  /// Stops a running search thread, waits for it and frees it (with its folder tree).
  void TerminateSearchThread();

  // --- the result, valid until the next run
  TStringTable Files;
  std::string IsFileMarker = "1", IsDirMarker = "0";
  int UserSortCol = -1, RealSortCol = -1, SortCol2 = -1;
  /// The column joined in front of RealSortCol's cells for comparing (the folder before a
  /// name: sorting by the full path), -1 when RealSortCol holds the whole key.
  int RealSortColPrefix = -1;
  /// The column joined in front of SortCol2's cells for comparing (the folder before a
  /// name), -1 when SortCol2 holds the whole path.
  int SortCol2Prefix = -1;
  bool HasExtraSortCol = false, HasExtraFileNameCol = false;
  TContentType SortColContentType = ctString;
  std::int64_t FilesFoundProgress = 0;
  std::int64_t Row = -1;
  std::int64_t DirCountAll = 0;
  bool AbortScan = false;
  TDirFolderList FoldersToList{false};  ///< the existing chosen folders (not owned)
  std::vector<std::string> FoldersToIgnore;
  /// Folder (with trailing "/") -> its node; list layout.
  std::unordered_map<std::string, TFolderInfo*> FolderInfos;
  /// The folders of the folders-only layout.
  std::vector<TFolderInfo*> FolderInfosDirList;
  /// The tree layout's cursor: the first location after the run.
  TFolderInfo* ActFolder = nullptr;
  std::string TreeEmptySymbol;
  /// Export width hint: 1 + the last position of an icon or counter column, 0 without one.
  int DefaultFillWidthCol = 0;
  /// The column that names a file row's file: a path column (PathColJoinsFolder false) or a
  /// name column joined to the folder column; -1 before a run.
  int PathCol = -1;
  bool PathColJoinsFolder = false;
  /// The column holding a file's name as raw bytes where the name is not valid UTF-8 (and on
  /// every row when no name or path column was chosen).
  int RawNameCol = -1;
  /// Folders that could not be opened or read during the last run, in walking order.
  std::vector<TFolderError> FolderErrors;
  /// The chosen full-path column ("Ordner und Dateiname"), -1 when it is not shown. Its cells
  /// hold only the file's name: the text is the folder joined with it (CellText), so the
  /// table keeps no second copy of every path.
  int JoinedPathCol = -1;
  /// The text of a cell as the listing shows it: the stored text, or for JoinedPathCol the
  /// folder joined with the stored name (built in `buffer`). Empty for an absent cell.
  std::string_view CellText(int col, std::int64_t row, std::string& buffer) const;
  /// The same for a row already looked up.
  std::string_view CellText(int col, const TStringTable::Row& line, std::string& buffer) const;
  /// The full path of a file row (raw bytes where known), or the folder of a folder row.
  std::string RowPath(std::int64_t row) const;
  /// The folder tree of the last run (none before the first).
  TFolderInfo* Root() const { return FThread ? FThread->FindFile().Root() : nullptr; }
  TSearchThread* SearchThread() const { return FThread.get(); }

 private:
  bool ListLayout() const { return Settings.Layout == TListLayout::List; }
  bool FolderRows() const { return Settings.GroupHeader || Settings.Layout != TListLayout::List; }
  void SetupColumns();
  void FileFound(TFindFile& ff, const std::string& folder, FileEntry& entry);
  void NewFolder(TFindFile& ff, const std::string& folder, bool& skip);
  void FilesListed(TFindFile& ff, const std::string& folder);
  void ReportProgress(bool force, const std::string& folder);
  void SortTable();
  void FillCounters();
  void StoreChecksums(std::vector<ChecksumPipeline::Result>& results);
  void FinishChecksums();

  TDirFolderList& FFoldersUser;
  IMessages& FMessages;
  ISearchProgress& FProgress;
  std::unique_ptr<TSearchThread> FThread;
  std::unique_ptr<FileColumnContext> FContext;
  // Checksum cells are filled by worker threads while the walk goes on: the cells (column,
  // digest) each file row gets from them, and the results waiting to be stored.
  std::unique_ptr<ChecksumPipeline> FChecksums;
  std::vector<std::pair<int, unsigned>> FChecksumCells;
  unsigned FChecksumKinds = 0;
  std::vector<ChecksumPipeline::Result> FChecksumResults;
  std::unordered_set<std::string> FFoldersListed;
  std::string FPlain, FValue;
  // One file's row before it is stored (buffers kept from file to file).
  std::vector<std::string> FCells;
  std::vector<std::optional<std::string_view>> FRowViews;
  // The folder of the last file row and whether a folder event came since.
  const std::string* FLastFolder = nullptr;
  std::int64_t FLastFileRow = -1;
  bool FFolderChanged = true;
  int FColumnCount = 0;
  bool FSortColumnChosen = false;
  bool FUsedPlainSortKey = false;
  std::int64_t FLastReported = -1;
  std::chrono::steady_clock::time_point FLastReportTime{};
};

}  // namespace lw
