#include "scan/SearchRun.h"

#include <algorithm>
#include <span>

#include "columns/Checksums.h"
#include "columns/FileInfoCol.h"
#include "foundation/NumberText.h"
#include "foundation/PathText.h"
#include "foundation/TextEncoding.h"
#include "platform/PathStatus.h"

namespace lw {

namespace {

std::string WithSlash(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// --- progress displays

void WaitingSearchProgress::Run(const std::function<void()>& shown, const std::function<void()>&) {
  {
    std::lock_guard lock(FMutex);
    FFinished = false;
  }
  shown();
  std::unique_lock lock(FMutex);
  FCond.wait(lock, [this] { return FFinished; });
}

void WaitingSearchProgress::Finish() {
  {
    std::lock_guard lock(FMutex);
    FFinished = true;
  }
  FCond.notify_all();
}

void ConsoleSearchProgress::SetMainText(const std::string& text) {
  std::lock_guard lock(FLineMutex);
  std::fprintf(FOut, "\r%s\x1b[K", text.c_str());
  std::fflush(FOut);
  FLineShown = true;
}

void ConsoleSearchProgress::Finish() {
  {
    std::lock_guard lock(FLineMutex);
    if (FLineShown) std::fputc('\n', FOut);
    FLineShown = false;
  }
  WaitingSearchProgress::Finish();
}

// --- the run

TSearchRun::~TSearchRun() { TerminateSearchThread(); }

void TSearchRun::TerminateSearchThread() {
  if (!FThread) return;
  FThread->Terminate();
  FThread->WaitFor();
  FThread.reset();
}

bool TSearchRun::StartSearchPre() {
  FoldersToList.Clear();
  FoldersToIgnore.clear();
  std::vector<std::string> missing;
  for (TDirFolder* f : FFoldersUser) {
    if (f->FIgnore) FoldersToIgnore.push_back(f->Dir());
    else if (IsFolder(f->Dir())) FoldersToList.Add(f);
    else missing.push_back(f->Dir());
  }
  if (!FoldersToList.Empty()) {
    if (!missing.empty()) {
      std::string text = "Die folgenden Ordner existieren nicht. Vorgang ohne diese Ordner fortsetzen?\n";
      for (const auto& m : missing) text += "\n" + m;
      if (FMessages.Show(MsgKind::Error, text, mbYes | mbNo, mbNo) != mbYes) return false;
    }
  } else {
    if (OnShowPage) OnShowPage(TSearchPage::Folders);
    if (missing.empty())
      FMessages.Error(
          "In der Liste \"Ausgewählte Ordner\" befinden sich keine Ordner. Um Ordner in diese "
          "Liste einzufügen, wählen Sie zunächst unter \"Verfügbare Ordner\" einen Ordner aus "
          "und klicken dann den Schalter \"Ordner hinzufügen\" an.");
    else
      FMessages.Error(
          "Alle in der der Liste \"Ausgewählte Ordner\" angegebenen Ordner existieren nicht. "
          "Fügen Sie existierende Ordner dieser Liste hinzu.");
    return false;
  }
  if (!Settings.Filters.Check(FMessages)) {
    if (OnShowPage) OnShowPage(TSearchPage::Files);
    return false;
  }
  if (ListLayout() && Settings.Columns.empty()) {
    FMessages.Error("In der Liste \"Spalten zum Auflisten\" muss mindestens ein Eintrag vorhanden sein.");
    if (OnShowPage) OnShowPage(TSearchPage::Columns);
    return false;
  }
  IsFileMarker = Settings.SortDirectionAsc ? "1" : "0";
  IsDirMarker = Settings.SortDirectionAsc ? "0" : "1";
  if (OnBusy) OnBusy(true);
  bool result = false;
  try {
    result = StartSearch();
  } catch (...) {
    if (OnBusy) OnBusy(false);
    throw;
  }
  if (OnBusy) OnBusy(false);
  return result;
}

void TSearchRun::SetupColumns() {
  const auto& cols = Settings.Columns;
  FColumnCount = static_cast<int>(cols.size());
  const int n = FColumnCount;
  UserSortCol = -1;
  HasExtraSortCol = HasExtraFileNameCol = false;
  FSortColumnChosen = false;
  FUsedPlainSortKey = false;
  SortCol2 = -1;
  SortCol2Prefix = -1;
  RealSortColPrefix = -1;
  SortColContentType = ctString;
  const auto full = std::find(cols.begin(), cols.end(), fstDirAndFileNameReal);
  const auto name = std::find(cols.begin(), cols.end(), fstFileNameExtReal);
  JoinedPathCol = full != cols.end() ? ColFirstUserCol + static_cast<int>(full - cols.begin()) : -1;
  // The file's name as the tables keeps it: a chosen name column, else a column of its own.
  auto nameCol = [&] {
    if (name != cols.end()) return ColFirstUserCol + static_cast<int>(name - cols.begin());
    HasExtraFileNameCol = true;
    return ColFirstUserCol + n + 1;
  };
  if (Settings.SortField == fstDirAndFileNameReal) {
    // By the full path: the folder column joined with the name, whichever columns are shown.
    SortColContentType = FileSelToContentType(Settings.SortField);
    UserSortCol = JoinedPathCol >= 0 ? JoinedPathCol : nameCol();
    FSortColumnChosen = JoinedPathCol >= 0;
    RealSortColPrefix = ColPath;
  } else if (Settings.SortField != fstNone) {
    const auto it = std::find(cols.begin(), cols.end(), Settings.SortField);
    if (it != cols.end()) {
      UserSortCol = ColFirstUserCol + static_cast<int>(it - cols.begin());
      FSortColumnChosen = true;
    } else {
      UserSortCol = ColFirstUserCol + n;
      HasExtraSortCol = true;
    }
    SortColContentType = FileSelToContentType(Settings.SortField);
    // Ties go by the file's path: the folder column joined with the file's name (a chosen
    // path or name column, else a column of its own). The table then holds no second copy of
    // every path.
    SortCol2 = JoinedPathCol >= 0 ? JoinedPathCol : nameCol();
    SortCol2Prefix = ColPath;
  }
  RealSortCol = UserSortCol;

  // Every file row can name its file (exports that give each record its path): a chosen path
  // or name column, else a column of its own; raw names that are not valid UTF-8 also go
  // into that column, as the name columns show them replaced.
  RawNameCol = ColFirstUserCol + n + 1;
  PathColJoinsFolder = true;
  PathCol = JoinedPathCol >= 0 ? JoinedPathCol : nameCol();

  FChecksumCells.clear();
  FChecksumKinds = 0;
  for (int i = 0; i < n; ++i)
    if (const unsigned kind = ChecksumKindOf(cols[static_cast<std::size_t>(i)]))
      FChecksumCells.emplace_back(ColFirstUserCol + i, kind);
  if (HasExtraSortCol)
    if (const unsigned kind = ChecksumKindOf(Settings.SortField))
      FChecksumCells.emplace_back(ColFirstUserCol + n, kind);
  for (const auto& cell : FChecksumCells) FChecksumKinds |= cell.second;
}

std::string_view TSearchRun::CellText(int col, std::int64_t row, std::string& buffer) const {
  return CellText(col, Files.GetLine(row), buffer);
}

std::string_view TSearchRun::CellText(int col, const TStringTable::Row& line,
                                      std::string& buffer) const {
  // An absent cell (or row) reads as empty; only the joined path needs to know it is absent.
  if (col != JoinedPathCol) return line.Cell(col);
  if (!line.HasCell(col)) return {};
  const std::string_view cell = line.Cell(col);
  if (line.Cell(ColIsDir) != IsFileMarker) return cell;
  const std::string_view folder = line.Cell(ColPath);
  buffer.assign(folder);
  if (buffer.empty() || buffer.back() != '/') buffer += '/';
  buffer += cell;
  return buffer;
}

std::string TSearchRun::RowPath(std::int64_t row) const {
  const auto line = Files.GetLine(row);
  if (!line) return {};
  const std::string folder(line.Cell(ColPath));
  if (line.Cell(ColIsDir) == IsDirMarker && FolderRows()) return folder;
  if (RawNameCol >= 0 && line.HasCell(RawNameCol) && !line.Cell(RawNameCol).empty())
    return folder == "/" ? "/" + std::string(line.Cell(RawNameCol))
                         : folder + "/" + std::string(line.Cell(RawNameCol));
  if (PathCol < 0 || !line.HasCell(PathCol)) return {};
  const std::string cell(line.Cell(PathCol));
  if (!PathColJoinsFolder) return cell;
  return folder.empty() || folder.back() == '/' ? folder + cell : folder + "/" + cell;
}

bool TSearchRun::StartSearch() {
  // 1. per-run state
  FilesFoundProgress = 0;
  AbortScan = false;
  Files.Clear();
  DirCountAll = 0;
  Row = -1;
  FolderInfos.clear();
  FolderInfosDirList.clear();
  FFoldersListed.clear();
  ActFolder = nullptr;
  DefaultFillWidthCol = 0;
  FLastReported = -1;
  FFolderChanged = true;
  FLastFolder = nullptr;
  FLastFileRow = -1;
  FolderErrors.clear();
  for (TDirFolder* f : FoldersToList) f->FSubDirsListed = 0;
  TreeEmptySymbol.assign(CodePoints(Settings.TreeLevelSymbol), ' ');

  // 2. the previous run's thread and tree go
  TerminateSearchThread();

  // 3.-5. the engine, its criteria and the table layout
  FThread = std::make_unique<TSearchThread>();
  TFindFile& ff = FThread->FindFile();
  ff.NewFolderAtLocation = true;
  ff.OnFound = [this](TFindFile& f, const std::string& folder, FileEntry& entry, std::int64_t) {
    FileFound(f, folder, entry);
  };
  ff.OnNewFolder = [this](TFindFile& f, const std::string& folder, bool& skip) { NewFolder(f, folder, skip); };
  ff.OnFilesListed = [this](TFindFile& f, const std::string& folder) { FilesListed(f, folder); };
  ff.OnFolderError = [this](TFindFile&, const std::string& folder, int error) {
    FolderErrors.push_back({folder, error});
  };
  ff.OneFileSystem = Settings.OneFileSystem;
  ff.WalkThreads = Settings.WalkThreads;
  for (const TDirFolder* f : FoldersToList) ff.Locations.Add(f->Dir(), f->FFolderDepth);
  ff.CountSizeFilesInAllSubdirs = Settings.CountAllSubdirs;
  ff.IgnoreFolderPath = FoldersToIgnore;
  Settings.Filters.ApplyTo(ff, Now ? Now() : lw::Now());
  SetupColumns();

  ColumnRunSettings columnSettings;
  columnSettings.DirRealDepth = Settings.DirRealDepth;
  columnSettings.Columns = Settings.Columns;
  if (HasExtraSortCol) columnSettings.Columns.push_back(Settings.SortField);
  if (HasExtraFileNameCol) columnSettings.Columns.push_back(fstDirAndFileNameReal);
  columnSettings.Format = GlobalFormatSettings();
  FContext = std::make_unique<FileColumnContext>(std::move(columnSettings),
                                                 MakeColumnServices ? MakeColumnServices() : ColumnServices{});

  // 6. progress display and start handshake
  FProgress.SetTitle("Dateien werden gesucht...");
  FProgress.SetMainText("");
  auto latch = std::make_shared<StartLatch>();
  FThread->WaitForEvent = latch;
  FChecksums = FChecksumKinds ? std::make_unique<ChecksumPipeline>() : nullptr;
  FChecksumResults.clear();
  FThread->OnTerminate = [this] {
    FinishChecksums();
    FProgress.Finish();
  };
  FThread->Start();
  FProgress.Run([latch] { latch->Signal(); },
                [this] {
                  AbortScan = true;
                  if (FChecksums) FChecksums->Cancel();
                  TerminateSearchThread();
                });
  if (FThread) FThread->WaitFor();
  FContext.reset();
  FChecksums.reset();

  // 7. cancelled: no message, no table
  if (AbortScan) {
    TerminateSearchThread();
    Files.Clear();
    return false;
  }

  // 8. result checks
  TFolderInfo* root = Root();
  const std::int64_t filesFound = root ? root->FFilesWithSubDirs : 0;
  bool ok;
  if (ListLayout()) ok = filesFound > 0;
  else if (Settings.Layout == TListLayout::FoldersOnly) ok = !FolderInfosDirList.empty();
  else ok = DirCountAll > 0 || filesFound > 0;
  if (!ok) {
    FMessages.Info("Es wurden keine Dateien und Ordner gefunden, die Ihren Suchkriteren entsprechen.");
    return false;
  }

  // 9. sort
  if (Files.RowCount() > 100000) FProgress.SetPhase("Die Liste wird sortiert...");
  SortTable();

  // 10. folder lists of the other layouts
  if (Settings.Layout == TListLayout::FoldersOnly) {
    std::stable_sort(FolderInfosDirList.begin(), FolderInfosDirList.end(),
                     [](const TFolderInfo* a, const TFolderInfo* b) {
                       return CompareLogicalNames(a->FDirFull, b->FDirFull) < 0;
                     });
  } else if (Settings.Layout == TListLayout::Tree && root) {
    root->FChilds.Sort();
    ActFolder = root->GetNext();
  }

  // 11.-12. export width hint and counters
  FillCounters();
  return true;
}

void TSearchRun::ReportProgress(bool force, const std::string& folder) {
  // The texts change with every file; a display needs them a few times a second at most.
  const auto now = std::chrono::steady_clock::now();
  if (!force && FilesFoundProgress - FLastReported < 256 &&
      now - FLastReportTime < std::chrono::milliseconds(200))
    return;
  FLastReported = FilesFoundProgress;
  FLastReportTime = now;
  FProgress.SetMainText(IntToStrThousands(FilesFoundProgress, GlobalFormatSettings()) + " Dateien gefunden");
  FProgress.SetOperationText("Je nach Ordnergröße kann die Suche viele Minuten dauern.");
  FProgress.SetFolder(folder);
}

void TSearchRun::FileFound(TFindFile&, const std::string& folder, FileEntry& entry) {
  try {
    // The clock behind the progress texts is looked at every 32nd file only.
    if (FLastReported < 0 || (FilesFoundProgress & 31) == 0) ReportProgress(FLastReported < 0, folder);
    if (!ListLayout()) return;
    // The name was written by the thread that reads ahead: its bytes are fetched while the
    // other columns are worked out.
    __builtin_prefetch(entry.Name.data());
    ++FilesFoundProgress;
    // The row is put together in reusable buffers and stored in one piece.
    const int n = FColumnCount;
    const std::size_t total = static_cast<std::size_t>(ColFirstUserCol + n + 2);
    if (FCells.size() < total) FCells.resize(total);
    // Every cell up to the user's columns is set below; the two behind them only at times.
    if (FRowViews.size() != total) FRowViews.assign(total, std::nullopt);
    FRowViews[total - 2] = std::nullopt;
    FRowViews[total - 1] = std::nullopt;
    FRowViews[ColPath] = folder;
    FRowViews[ColIsDir] = IsFileMarker;
    FContext->BeginFile(folder, entry);
    struct EndFile {
      FileColumnContext& ctx;
      ~EndFile() { ctx.EndFile(); }
    } endFile{*FContext};
    const auto sortKeyCol = static_cast<std::size_t>(ColFirstUserCol + n);
    for (int i = 0; i < n; ++i) {
      const TFileSelType col = Settings.Columns[static_cast<std::size_t>(i)];
      const auto cell = static_cast<std::size_t>(ColFirstUserCol + i);
      if (ColFirstUserCol + i == JoinedPathCol) {
        FRowViews[cell] = std::string_view(entry.Name);  // joined with the folder when read
        continue;
      }
      if (col == fstFileNameExtReal) {
        FRowViews[cell] = std::string_view(entry.Name);  // the name as it is, no sortable text
        continue;
      }
      if (FChecksums && ChecksumKindOf(col)) {
        FRowViews[cell] = std::string_view("");  // filled in when the workers are done
        continue;
      }
      if (!FSortColumnChosen || ColFirstUserCol + i != UserSortCol) {
        FContext->PrintValue(col, FCells[cell]);
        FRowViews[cell] = FCells[cell];
        continue;
      }
      FContext->PrintCol(col, FPlain, FCells[cell]);
      FRowViews[cell] = FCells[cell];
      if (!FPlain.empty()) {
        FCells[sortKeyCol] = FPlain;
        FRowViews[sortKeyCol] = FCells[sortKeyCol];
        RealSortCol = static_cast<int>(sortKeyCol);
        FUsedPlainSortKey = true;
      }
    }
    if (HasExtraSortCol && FChecksums && ChecksumKindOf(Settings.SortField)) {
      FRowViews[sortKeyCol] = std::string_view("");
    } else if (HasExtraSortCol) {
      FContext->PrintCol(Settings.SortField, FPlain, FValue);
      FCells[sortKeyCol] = FPlain.empty() ? FValue : FPlain;
      FRowViews[sortKeyCol] = FCells[sortKeyCol];
    }
    if (HasExtraFileNameCol || !FContext->NameIsValidUtf8()) FRowViews[sortKeyCol + 1] = entry.Name;
    std::size_t used = total;
    while (used > 0 && !FRowViews[used - 1]) --used;
    // The walk passes one folder text for all files of a folder and reports a new folder
    // before its files: while no folder event came, the row before (this run's last file row)
    // has the same folder, and the table need not compare it.
    const bool sameFolder = !FFolderChanged && &folder == FLastFolder && FLastFileRow == Files.RowCount() - 1;
    Row = Files.AddRow(std::span(FRowViews).first(used), sameFolder ? 1u << ColPath : 0u);
    FLastFolder = &folder;
    FLastFileRow = Row;
    FFolderChanged = false;
    if (FChecksums) {
      const ColumnFile& file = FContext->File();
      FChecksums->Add(Row, file.DirFd, file.OpenName, FChecksumKinds);
      FChecksums->TakeResults(FChecksumResults);
      StoreChecksums(FChecksumResults);
    }
  } catch (...) {
    // One file's trouble ends only its own row; the walk goes on.
  }
}

void TSearchRun::StoreChecksums(std::vector<ChecksumPipeline::Result>& results) {
  for (const ChecksumPipeline::Result& r : results)
    for (const auto& [col, kind] : FChecksumCells) {
      const ChecksumResult& d = r.Digests;
      Files.SetCell(col, r.Id, kind == ckMD5 ? d.MD5 : kind == ckSHA1 ? d.SHA1 : d.CRC32);
    }
  results.clear();
}

void TSearchRun::FinishChecksums() {
  if (!FChecksums) return;
  try {
    // A cancelled search has cancelled the pipeline already; the walk's own flag is the one
    // this thread may read.
    if (FThread && FThread->FindFile().Aborted()) {
      FChecksums->Cancel();
      return;
    }
    FChecksums->Finish(FChecksumResults);
    StoreChecksums(FChecksumResults);
  } catch (...) {
    FChecksums->Cancel();
  }
}

void TSearchRun::NewFolder(TFindFile& ff, const std::string& folder, bool& skip) {
  FFolderChanged = true;
  ReportProgress(false, folder);
  const TFolderInfo* node = ff.ActFolder();
  if ((node && !node->FVisible) || !FolderRows()) return;
  if (!FFoldersListed.insert(folder).second) {
    skip = true;  // already listed: a chosen folder inside another one
    return;
  }
  ++Row;
  ++DirCountAll;
  Files.SetCell(ColPath, Row, folder);
  Files.SetCell(ColIsDir, Row, IsDirMarker);
}

void TSearchRun::FilesListed(TFindFile& ff, const std::string& folder) {
  FFolderChanged = true;
  TFolderInfo* node = ff.ActFolder();
  if (!node || !node->FVisible) return;
  if (ListLayout()) {
    FolderInfos[WithSlash(folder)] = node;
    if (node->FFiles > 0) FoldersToList.IncSubDirsListed(folder);
    return;
  }
  ++FilesFoundProgress;
  ReportProgress(false, folder);
  const bool showEmpty = Settings.Layout == TListLayout::Tree || Settings.ShowEmptyFolders;
  if (!showEmpty && node->FFiles == 0) return;
  if (Settings.Layout == TListLayout::Tree)
    node->FDir = node->FDepth == 0 ? folder : NameOf(folder);
  else
    node->FDir = folder;
  node->FDirFull = folder;
  if (Settings.Layout == TListLayout::FoldersOnly) FolderInfosDirList.push_back(node);
}

void TSearchRun::SortTable() {
  std::vector<int> keys, prefixes;
  std::vector<TContentType> types;
  if (FolderRows()) {
    keys = {ColPath, ColIsDir};
    types = {ctString, ctString};
    prefixes = {-1, -1};
  }
  if (Settings.SortField != fstNone && RealSortCol >= 0) {
    // Rows without a sortable value key on their display value, so all rows compare alike.
    if (FUsedPlainSortKey && RealSortCol != UserSortCol) {
      for (std::int64_t r = 0; r < Files.RowCount(); ++r) {
        const auto line = Files.GetLine(r);
        if (line && line.Cell(ColIsDir) == IsFileMarker && !line.HasCell(RealSortCol)) {
          const std::string display(line.Cell(UserSortCol));
          Files.SetCell(RealSortCol, r, display);
        }
      }
    }
    keys.push_back(RealSortCol);
    types.push_back(SortColContentType);
    prefixes.push_back(RealSortColPrefix);
    if (SortCol2 >= 0) {
      keys.push_back(SortCol2);
      types.push_back(ctString);
      prefixes.push_back(SortCol2Prefix);
    }
  }
  if (keys.empty()) return;
  Files.Sort(keys, noFirst, Settings.SortDirectionAsc, types, GlobalFormatSettings(), prefixes);
}

void TSearchRun::FillCounters() {
  int counterCol = -1, zerosCol = -1;
  for (std::size_t i = 0; i < Settings.Columns.size(); ++i) {
    const TFileSelType c = Settings.Columns[i];
    if (c == fstFileIcon || c == fstCounter || c == fstCounterZeros)
      DefaultFillWidthCol = std::max(DefaultFillWidthCol, static_cast<int>(i) + 1);
    if (c == fstCounter && counterCol < 0) counterCol = ColFirstUserCol + static_cast<int>(i);
    if (c == fstCounterZeros && zerosCol < 0) zerosCol = ColFirstUserCol + static_cast<int>(i);
    if (counterCol >= 0 && zerosCol >= 0) break;
  }
  if (counterCol < 0 && zerosCol < 0) return;
  auto isFileRow = [&](std::int64_t r) {
    const std::string_view marker = Files.GetCell(ColIsDir, r);
    return marker.empty() || marker == IsFileMarker;
  };
  std::size_t width = 0;
  if (zerosCol >= 0) {
    std::int64_t total = 0;
    for (std::int64_t r = 0; r < Files.RowCount(); ++r)
      if (isFileRow(r)) ++total;
    width = std::to_string(total).size();
  }
  std::int64_t k = 0;
  for (std::int64_t r = 0; r < Files.RowCount(); ++r) {
    if (!isFileRow(r)) continue;
    ++k;
    const std::string number = std::to_string(k);
    if (counterCol >= 0) Files.SetCell(counterCol, r, number);
    if (zerosCol >= 0)
      Files.SetCell(zerosCol, r, std::string(width > number.size() ? width - number.size() : 0, '0') + number);
  }
}

}  // namespace lw
