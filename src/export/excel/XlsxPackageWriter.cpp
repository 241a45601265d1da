#include "export/excel/XlsxPackageWriter.h"

#include "export/excel/LmZipFile.h"
#include "export/excel/XlsxText.h"
#include "platform/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

namespace lw {

using xlsx::AppendEscaped;
using xlsx::AppendInt;
using xlsx::AppendNumber;

namespace {

constexpr std::string_view kDecl1 = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kDecl2 = R"(<?xml version="1.0" encoding="utf-8"?>)";
constexpr std::string_view kNsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kNsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kNsContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";

/// Decimals of widths and heights ("0.########") and of cell numbers ("0.###############").
constexpr int kSizeDecimals = 8;
constexpr int kValueDecimals = 15;

/// The highest row height a spreadsheet program accepts, in points.
constexpr double kMaxRowHeightPt = 409.0;
/// The grid of a sheet: merges are kept inside it.
constexpr long kMaxCol = 16383;
constexpr long kMaxRow = 1048575;

/// A piece of text escaped on output.
struct Esc {
  std::string_view Text;
};
/// A width or height written with up to eight decimals.
struct Size {
  double Value;
};

/// Writes lines: the indentation level in tabs, the text, CR LF. Open writes and then
/// indents, Close outdents and then writes.
class Lines {
 public:
  explicit Lines(std::string& out) : FOut(out) {}
  ~Lines() = default;

  template <typename... Parts>
  void Line(const Parts&... parts) {
    FOut.append(static_cast<std::size_t>(FLevel), '\t');
    (Put(parts), ...);
    FOut += "\r\n";
  }
  template <typename... Parts>
  void Open(const Parts&... parts) {
    Line(parts...);
    ++FLevel;
  }
  template <typename... Parts>
  void Close(const Parts&... parts) {
    --FLevel;
    Line(parts...);
  }
  void SetLevel(int level) { FLevel = level; }

 private:
  void Put(std::string_view s) { FOut += s; }
  template <std::integral T>
  void Put(T v) {
    AppendInt(FOut, static_cast<std::int64_t>(v));
  }
  void Put(Esc e) { AppendEscaped(FOut, e.Text); }
  void Put(Size s) { AppendNumber(FOut, s.Value, kSizeDecimals); }

  std::string& FOut;
  int FLevel = 0;
};

constexpr std::string_view BorderStyleWord(TLmExcelBorderStyle s) {
  constexpr std::string_view kWords[] = {"none", "hair", "dotted", "dashDotDot", "dashDot",
                                         "dashed", "thin", "mediumDashDotDot", "slantDashDot",
                                         "mediumDashDot", "mediumDashed", "medium", "thick", "double"};
  return s < std::size(kWords) ? kWords[s] : kWords[0];
}

constexpr std::string_view HAlignWord(TLmExcelHAlignment a) {
  constexpr std::string_view kWords[] = {"general", "center", "centerContinuous", "distributed",
                                         "fill", "justify", "left", "right"};
  return a < std::size(kWords) ? kWords[a] : kWords[0];
}

constexpr std::string_view VAlignWord(TLmExcelVAlignment a) {
  constexpr std::string_view kWords[] = {"bottom", "center", "distributed", "justify", "top"};
  return a < std::size(kWords) ? kWords[a] : kWords[0];
}

constexpr std::string_view OrientationWord(TPageOrientationEx o) {
  switch (o) {
    case poePortrait: return "portrait";
    case poeLandscape: return "landscape";
    default: return "default";
  }
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

/// The value of a cell as the text that would show in it (for measuring wrapped text).
std::string CellText(const TLmExcelCell& cell) {
  const TLmExcelValue& v = cell.Value();
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? xlsx::FormatNumber(*d, kValueDecimals) : "";
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "WAHR" : "FALSCH";
  return {};
}

double PixelsToPoints(int px) { return px * 72.0 / 96.0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Streams: the worksheet and shared-string parts are produced a piece at a time while the
// archive compresses them. Their size is found by one counting pass first.

class XlsxPackageWriter::SheetStream final : public ZipEntryStream {
 public:
  SheetStream(XlsxPackageWriter& writer, const TLmExcelSheet& sheet, int index)
      : W(writer), S(sheet), FIndex(index) {
    Rewind();
  }

  std::uint64_t Size() override {
    if (!FSized) {
      FCounting = true;
      Rewind();
      std::string piece;
      while (Next(piece)) FSize += piece.size();
      FCounting = false;
      Rewind();
      FSized = true;
    }
    return FSize;
  }

  void Rewind() override {
    FStage = Stage::Head;
    FIt = S.RowMap().begin();
    FRowOrdinal = 0;
  }

  bool Next(std::string& piece) override {
    piece.clear();
    switch (FStage) {
      case Stage::Head:
        W.AppendSheetHead(piece, S, FIndex);
        FStage = Stage::Rows;
        return true;
      case Stage::Rows:
        while (FIt != S.RowMap().end() && piece.size() < kPieceSize) {
          W.AppendRow(piece, FIt->second);
          ++FIt;
          // One progress step per written row, also when the archive reads the part again.
          if (!FCounting && FRowOrdinal >= FReported) {
            W.Progress();
            ++FReported;
          }
          ++FRowOrdinal;
        }
        if (FIt == S.RowMap().end()) FStage = Stage::Tail;
        return true;
      case Stage::Tail:
        W.AppendSheetTail(piece, S);
        FStage = Stage::Done;
        return true;
      case Stage::Done:
        break;
    }
    return false;
  }

 private:
  static constexpr std::size_t kPieceSize = 64 * 1024;
  enum class Stage { Head, Rows, Tail, Done };

  XlsxPackageWriter& W;
  const TLmExcelSheet& S;
  int FIndex;
  Stage FStage = Stage::Head;
  TLmExcelSheet::Rows::const_iterator FIt;
  std::int64_t FRowOrdinal = 0;
  std::int64_t FReported = 0;
  bool FCounting = false;
  bool FSized = false;
  std::uint64_t FSize = 0;
};

class XlsxPackageWriter::SharedStringsStream final : public ZipEntryStream {
 public:
  explicit SharedStringsStream(const XlsxPackageWriter& writer) : W(writer) {}

  std::uint64_t Size() override {
    if (!FSized) {
      Rewind();
      std::string piece;
      while (Next(piece)) FSize += piece.size();
      Rewind();
      FSized = true;
    }
    return FSize;
  }

  void Rewind() override { FNext = 0, FDone = false, FHeadDone = false; }

  bool Next(std::string& piece) override {
    piece.clear();
    if (FDone) return false;
    Lines lines(piece);
    if (!FHeadDone) {
      lines.Line(kDecl2);
      lines.Line("<sst xmlns=\"", kNsMain, "\">");
      FHeadDone = true;
    }
    const auto& strings = W.FStrings;
    while (FNext < strings.size() && piece.size() < kPieceSize) {
      piece += "\t<si>\r\n\t\t<t>";
      xlsx::AppendSharedStringText(piece, strings[FNext++]);
      piece += "</t>\r\n\t</si>\r\n";
    }
    if (FNext >= strings.size()) {
      lines.Line("</sst>");
      FDone = true;
    }
    return true;
  }

 private:
  static constexpr std::size_t kPieceSize = 64 * 1024;
  const XlsxPackageWriter& W;
  std::size_t FNext = 0;
  bool FHeadDone = false;
  bool FDone = false;
  bool FSized = false;
  std::uint64_t FSize = 0;
};

// ---------------------------------------------------------------------------------------------

XlsxPackageWriter::XlsxPackageWriter(TLmExcelWorkbook& book) : FBook(book) {}

XlsxPackageWriter::~XlsxPackageWriter() = default;

void XlsxPackageWriter::Progress() {
  ++FProgress;
  if (FBook.OnProgress) FBook.OnProgress(FBook, FProgress);
}

void XlsxPackageWriter::CheckStyle(const TLmExcelStyle* style) const {
  if (style && style->Owner() != &FBook.Styles)
    throw std::logic_error("a cell, row or column range uses a style of another workbook");
}

std::uint32_t XlsxPackageWriter::AddSharedString(std::string_view text) {
  const std::string_view kept = xlsx::TruncateToUtf16Units(text, xlsx::MaxCellTextUnits);
  if (kept.size() < text.size()) ++FBook.FTruncatedTextCount;
  const auto [it, added] = FStringIndex.try_emplace(kept, static_cast<std::uint32_t>(FStrings.size()));
  if (added) FStrings.push_back(kept);
  return it->second;
}

void XlsxPackageWriter::Prepare() {
  if (FBook.Sheets.Count() == 0) throw std::logic_error("a workbook needs at least one sheet");
  FBook.FTruncatedTextCount = 0;
  FBook.Styles.Renumber();
  FPlainHeightPt.assign(static_cast<std::size_t>(FBook.Styles.Count()), -1.0);

  std::int64_t rows = 0;
  for (int i = 0; i < FBook.Sheets.Count(); ++i) rows += FBook.Sheets[i].RowCount();
  if (FBook.OnProgressStart) {
    FProgress = 0;
    FBook.OnProgressStart(FBook, 2 * rows);
  }

  FStrings.clear();
  FStringIndex.clear();
  FStringIndex.reserve(static_cast<std::size_t>(rows) + 1);
  AddSharedString("");

  // Sheet names: the caption or "Tabelle <n>", made acceptable and unique (letter case
  // ignored), since a spreadsheet program refuses a workbook with two equal names.
  FSheetNames.clear();
  std::vector<std::string> taken;
  for (int i = 0; i < FBook.Sheets.Count(); ++i) {
    const std::string fallback = "Tabelle " + std::to_string(i + 1);
    std::string name = xlsx::SafeSheetName(FBook.Sheets[i].Caption, fallback);
    for (int k = 2; std::find(taken.begin(), taken.end(), LowerAscii(name)) != taken.end(); ++k) {
      const std::string suffix = " (" + std::to_string(k) + ")";
      name = std::string(xlsx::TruncateToUtf16Units(xlsx::SafeSheetName(FBook.Sheets[i].Caption, fallback),
                                                    31 - suffix.size())) + suffix;
    }
    taken.push_back(LowerAscii(name));
    FSheetNames.push_back(std::move(name));
  }

  for (int i = 0; i < FBook.Sheets.Count(); ++i) PrepareSheet(FBook.Sheets[i]);
}

void XlsxPackageWriter::PrepareSheet(TLmExcelSheet& sheet) {
  for (const auto& group : sheet.ColGroups) CheckStyle(group.Style);
  sheet.FMergeCells.clear();

  struct Area {
    long C0, R0, C1, R1;
    bool Contains(long c, long r) const { return c >= C0 && c <= C1 && r >= R0 && r <= R1; }
    bool Overlaps(const Area& o) const { return !(o.C1 < C0 || o.C0 > C1 || o.R1 < R0 || o.R0 > R1); }
  };
  std::vector<Area> active;  // merged areas reaching down to the current row or below

  for (auto& [rowIndex, row] : sheet.FRows) {
    const long y = rowIndex;
    CheckStyle(row.Style);
    std::erase_if(active, [y](const Area& a) { return a.R1 < y; });
    for (auto& [col, cell] : row.FCells) {
      const long x = col;
      CheckStyle(cell.Style);
      const bool covered = std::any_of(active.begin(), active.end(),
                                       [&](const Area& a) { return a.Contains(x, y); });
      if (cell.FValueType == evtString) {
        if (const auto* text = std::get_if<std::string>(&cell.FValue))
          cell.FSharedIndex = AddSharedString(*text);
      }
      if (covered) continue;  // a cell inside a merged area starts no merge of its own
      const long lastCol = cell.ColSpan >= 2 ? std::min<long>(x + cell.ColSpan - 1, std::max<long>(kMaxCol, x)) : x;
      const long lastRow = cell.RowSpan >= 2 ? std::min<long>(y + cell.RowSpan - 1, std::max<long>(kMaxRow, y)) : y;
      if (lastCol == x && lastRow == y) continue;
      const Area area{x, y, lastCol, lastRow};
      // Overlapping merged areas make a workbook unreadable: the later one is not merged.
      if (std::any_of(active.begin(), active.end(), [&](const Area& a) { return a.Overlaps(area); }))
        continue;
      active.push_back(area);
      sheet.FMergeCells.push_back(xlsx::CellReference(col, rowIndex) + ":" +
                                  xlsx::CellReference(static_cast<int>(lastCol), static_cast<int>(lastRow)));
      // The other cells of the area carry the origin's style (borders and fill across the
      // whole area) and no value: a spreadsheet program keeps only the origin's value.
      for (long r = y; r <= lastRow; ++r) {
        for (long c = x; c <= lastCol; ++c) {
          if (r == y && c == x) continue;
          TLmExcelCell& filler = sheet.GetCell(static_cast<int>(c), static_cast<int>(r));
          filler.Style = cell.Style;
          filler.FValue = std::monostate{};
          filler.FValueType = evtNumber;
        }
      }
    }
    if (row.AutoHeight) FitRowHeight(sheet, row);
    Progress();
  }
}

double XlsxPackageWriter::PlainLineHeightPt(const TLmExcelStyle& style) {
  double& cached = FPlainHeightPt[static_cast<std::size_t>(style.Index())];
  if (cached < 0) {
    const int px = FBook.Metrics().LineHeight(TLmExcelWorkbook::FontChoiceOf(style));
    cached = PixelsToPoints(px) * 1.13;
  }
  return cached;
}

void XlsxPackageWriter::FitRowHeight(const TLmExcelSheet& sheet, TLmExcelRow& row) {
  double height = 0;
  bool measured = false;
  const TLmExcelStyle* fallback = FBook.Styles.Count() > 0 ? &FBook.Styles[0] : nullptr;
  for (const auto& [x, cell] : row.FCells) {
    const long col = x;
    const TLmExcelStyle* style = cell.Style ? cell.Style : fallback;
    if (!style) continue;
    measured = true;
    const std::string text = style->WordWrap ? CellText(cell) : std::string();
    double h;
    if (!style->WordWrap || text.empty()) {
      h = PlainLineHeightPt(*style);
    } else {
      // The width of the columns the cell spans, each from the last range that holds it.
      double widthCW = 0;
      const long span = std::max(cell.ColSpan, 1);
      for (long c = col + 1; c <= col + span; ++c) {
        double w = sheet.DefColWidthChars;
        for (auto it = sheet.ColGroups.rbegin(); it != sheet.ColGroups.rend(); ++it) {
          if (c >= it->ColMin && c <= it->LastCol()) {
            if (it->WidthCW > -1) w = it->WidthCW;  // a range without width shows the default
            break;
          }
        }
        widthCW += w;
      }
      const int px = FBook.Metrics().WrappedTextHeight(TLmExcelWorkbook::FontChoiceOf(*style), text,
                                                       FBook.CwToPx(widthCW));
      h = PixelsToPoints(px) * 1.13;
    }
    height = std::max(height, h);
  }
  // A row with nothing measured keeps the sheet's default height rather than height 0,
  // which would hide it.
  row.HeightPt = measured ? std::min(height, kMaxRowHeightPt) : -1.0;
}

// ---------------------------------------------------------------------------------------------
// Parts

std::string XlsxPackageWriter::WorkbookPart() const {
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Open("<workbook xmlns=\"", kNsMain, "\" xmlns:r=\"", kNsRel, "\">");
  w.Line("<workbookPr date1904=\"0\"/>");
  w.Open("<bookViews>");
  const int sheets = FBook.Sheets.Count();
  const int active = std::clamp(FBook.ActiveSheetIdx, 0, std::max(sheets - 1, 0));
  w.Line("<workbookView activeTab=\"", active,
         "\" showHorizontalScroll=\"1\" showVerticalScroll=\"1\" showSheetTabs=\"1\"/>");
  w.Close("</bookViews>");
  w.Open("<sheets>");
  for (int n = 1; n <= sheets; ++n)
    w.Line("<sheet name=\"", Esc{FSheetNames[static_cast<std::size_t>(n - 1)]}, "\" sheetId=\"", n,
           "\" r:id=\"rId", n, "\"/>");
  w.Close("</sheets>");
  w.Open("<definedNames>");
  for (int i = 0; i < sheets; ++i) {
    const TLmExcelSheet& sheet = FBook.Sheets[i];
    if (sheet.PrintTileRowStart <= 0 || sheet.PrintTileRowEnd <= 0) continue;
    // Inside the quoted sheet name of a reference an apostrophe is doubled.
    std::string quoted;
    for (char c : FSheetNames[static_cast<std::size_t>(i)]) {
      quoted += c;
      if (c == '\'') quoted += c;
    }
    std::string name;
    AppendEscaped(name, quoted);
    std::string apos;
    for (char c : name) {
      if (c == '\'') apos += "&apos;";
      else apos += c;
    }
    w.Line("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"", i, "\">&apos;", apos,
           "&apos;!$", sheet.PrintTileRowStart, ":$", sheet.PrintTileRowEnd, "</definedName>");
  }
  w.Close("</definedNames>");
  w.Line("<calcPr refMode=\"A1\"/>");
  w.Close("</workbook>");
  return out;
}

std::string XlsxPackageWriter::StylesPart() const {
  const TLmExcelStyles& styles = FBook.Styles;
  const int n = styles.Count();
  const TLmExcelStyle plain;  // supplies the two leading fills and borders

  std::string out;
  Lines w(out);
  w.Line(kDecl2);
  w.Open("<styleSheet xmlns=\"", kNsMain, "\">");

  const auto& masks = styles.UserNumFormats();
  w.Open("<numFmts count=\"", static_cast<int>(masks.size()), "\">");
  for (const auto& [mask, id] : masks) w.Line("<numFmt numFmtId=\"", id, "\" formatCode=\"", Esc{mask}, "\" />");
  w.Close("</numFmts>");

  w.Open("<fonts count=\"", n, "\">");
  for (int i = 0; i < n; ++i) {
    const TLmExcelFont& f = styles[i].Font;
    w.Open("<font>");
    w.Line("<sz val=\"", f.Size, "\" />");
    if (f.Bold) w.Line("<b/>");
    if (f.Italic) w.Line("<i/>");
    if (f.Underline) w.Line("<u/>");
    if (f.StrikeOut) w.Line("<strike/>");
    w.Line("<name val=\"", Esc{f.Name}, "\" /> ");
    w.Line("<color rgb=\"FF", xlsx::ColorHex(f.Color), "\" /> ");
    w.Close("</font>");
  }
  w.Close("</fonts>");

  auto fill = [&](const TLmExcelStyle& s) {
    w.Open("<fill>");
    if (s.BackgroundColor == ExcelColorNone) {
      w.Line("<patternFill patternType=\"none\">");
    } else {
      w.Line("<patternFill patternType=\"solid\">");
      w.Line("<fgColor rgb=\"FF", xlsx::ColorHex(s.BackgroundColor), "\" />");
    }
    w.Line("</patternFill>");
    w.Close("</fill>");
  };
  w.Open("<fills count=\"", n + 2, "\">");
  fill(plain);
  fill(plain);
  for (int i = 0; i < n; ++i) fill(styles[i]);
  w.Close("</fills>");

  auto border = [&](const TLmExcelStyle& s) {
    w.Open("<border>");
    const std::pair<std::string_view, const TLmExcelBorder*> sides[] = {
        {"left", &s.Border.Left}, {"right", &s.Border.Right}, {"top", &s.Border.Top}, {"bottom", &s.Border.Bottom}};
    for (const auto& [word, side] : sides) {
      w.Open("<", word, " style=\"", BorderStyleWord(side->Style), "\">");
      w.Line("<color rgb=\"FF", xlsx::ColorHex(side->Color), "\" />");
      w.Close("</", word, ">");
    }
    w.Close("</border>");
  };
  w.Open("<borders count=\"", n + 2, "\">");
  border(plain);
  border(plain);
  for (int i = 0; i < n; ++i) border(styles[i]);
  w.Close("</borders>");

  w.Open("<cellStyleXfs count=\"1\">");
  w.Line("<xf borderId=\"0\" fillId=\"0\" fontId=\"0\" numFmtId=\"0\" />");
  w.Close("</cellStyleXfs>");

  w.Open("<cellXfs count=\"", n, "\">");
  for (int i = 0; i < n; ++i) {
    const TLmExcelStyle& s = styles[i];
    const int numFmtId = s.NumFmt == nfUser ? s.NumFmtUserId() : ExcelNumFmtToID(s.NumFmt);
    // Whether the alignment applies is a property of the format record; the alignment
    // element itself carries only the alignment.
    const bool aligned = s.HAlignmentUse || s.VAlignmentUse || s.WordWrap;
    w.Open("<xf fontId=\"", i, "\" fillId=\"", i + 2, "\" borderId=\"", i + 2, "\" numFmtId=\"", numFmtId,
           aligned ? "\" applyAlignment=\"1\">" : "\">");
    std::string attrs;
    if (s.HAlignmentUse) attrs += " horizontal=\"" + std::string(HAlignWord(s.HAlignment)) + "\"";
    if (s.VAlignmentUse) attrs += " vertical=\"" + std::string(VAlignWord(s.VAlignment)) + "\"";
    if (s.WordWrap) attrs += " wrapText=\"1\"";
    w.Line("<alignment", attrs, " />");
    w.Close("</xf>");
  }
  w.Close("</cellXfs>");
  w.Close("</styleSheet>");
  return out;
}

void XlsxPackageWriter::AppendSheetHead(std::string& out, const TLmExcelSheet& sheet, int) const {
  Lines w(out);
  w.Line(kDecl2);
  w.Open("<worksheet xmlns:r=\"", kNsRel, "\" xmlns=\"", kNsMain, "\">");
  w.Open("<sheetViews>");
  w.Open("<sheetView workbookViewId=\"0\" tabSelected=\"", sheet.TabSelected ? "true" : "false",
         "\" showZeros=\"true\" showFormulas=\"false\" showGridLines=\"true\" showRowColHeaders=\"true\">");
  if (!sheet.ActiveCell.empty())
    w.Line("<selection sqref=\"", Esc{sheet.ActiveCell}, "\" activeCell=\"", Esc{sheet.ActiveCell}, "\" />");
  w.Close("</sheetView>");
  w.Close("</sheetViews>");

  std::string format = "<sheetFormatPr ";
  if (sheet.DefColWidth > 0) {
    format += " defaultColWidth=\"";
    AppendNumber(format, sheet.DefColWidth, kSizeDecimals);
  } else {
    format += " baseColWidth=\"";
    AppendInt(format, sheet.DefColWidthChars);
  }
  format += "\" customHeight=\"";
  format += sheet.RowsHaveCustomHeight ? "true" : "false";
  format += "\" defaultRowHeight=\"";
  AppendNumber(format, sheet.DefRowHeightPt, kSizeDecimals);
  format += "\" />";
  w.Line(format);

  if (!sheet.ColGroups.empty()) {
    w.Open("<cols>");
    for (const auto& g : sheet.ColGroups) {
      std::string line = "<col min=\"";
      AppendInt(line, g.ColMin);
      line += "\" max=\"";
      AppendInt(line, g.LastCol());
      line += '"';
      if (g.BestFitNumbers) {
        line += " width=\"3\" bestFit=\"true\" customWidth=\"true\"";
      } else if (g.WidthCW > -1) {
        line += " width=\"";
        AppendNumber(line, g.WidthCW, kSizeDecimals);
        line += "\" customWidth=\"true\"";
      }
      if (g.Style) {
        line += " style=\"";
        AppendInt(line, g.Style->Index());
        line += '"';
      }
      line += " />";
      w.Line(line);
    }
    w.Close("</cols>");
  }
  w.Line("<sheetData>");
}

void XlsxPackageWriter::AppendColumn(std::string& out, int col) {
  if (col > kMaxCol) {
    out += xlsx::ColumnLetters(col);
    return;
  }
  if (FColumnLetters.size() <= static_cast<std::size_t>(col)) {
    const std::size_t from = FColumnLetters.size();
    FColumnLetters.resize(static_cast<std::size_t>(col) + 1);
    for (std::size_t c = from; c < FColumnLetters.size(); ++c)
      FColumnLetters[c] = xlsx::ColumnLetters(static_cast<int>(c));
  }
  out += FColumnLetters[static_cast<std::size_t>(col)];
}

void XlsxPackageWriter::AppendRow(std::string& out, const TLmExcelRow& row) {
  const std::int64_t rowNumber = std::int64_t{row.FIndex} + 1;
  out += "\t\t<row r=\"";
  AppendInt(out, rowNumber);
  out += '"';
  if (row.HeightPt > -1) {
    out += " customHeight=\"true\" ht=\"";
    AppendNumber(out, row.HeightPt, kSizeDecimals);
    out += '"';
  }
  out += " customFormat=\"true\"";
  if (row.Style) {
    out += " s=\"";
    AppendInt(out, row.Style->Index());
    out += '"';
  }
  out += ">\r\n";

  for (const auto& [col, cell] : row.FCells) {
    out += "\t\t\t<c r=\"";
    AppendColumn(out, col);
    AppendInt(out, rowNumber);
    out += '"';
    if (cell.Style) {
      out += " s=\"";
      AppendInt(out, cell.Style->Index());
      out += '"';
    }
    if (cell.FValueType == evtBoolean) out += " t=\"b\"";
    else if (cell.FValueType == evtString) out += " t=\"s\"";

    const std::size_t before = out.size();
    out += ">\r\n\t\t\t\t<v>";
    const std::size_t valueStart = out.size();
    switch (cell.FValueType) {
      case evtString:
        if (std::holds_alternative<std::string>(cell.FValue)) AppendInt(out, cell.FSharedIndex);
        break;
      case evtBoolean:
        if (const auto* b = std::get_if<bool>(&cell.FValue)) out += *b ? '1' : '0';
        break;
      case evtNumber:
        // Not-a-number and infinities have no spelling in a cell: such a cell stays empty.
        if (const auto* d = std::get_if<double>(&cell.FValue); d && std::isfinite(*d))
          AppendNumber(out, *d, kValueDecimals);
        break;
    }
    if (out.size() == valueStart) {
      out.resize(before);
      out += " />\r\n";
    } else {
      out += "</v>\r\n\t\t\t</c>\r\n";
    }
  }
  out += "\t\t</row>\r\n";
}

void XlsxPackageWriter::AppendSheetTail(std::string& out, const TLmExcelSheet& sheet) const {
  Lines w(out);
  w.SetLevel(2);
  w.Close("</sheetData>");
  const auto& merges = sheet.MergeCells();
  if (!merges.empty()) {
    w.Open("<mergeCells>");
    for (const auto& ref : merges) w.Line("<mergeCell ref=\"", ref, "\" />");
    w.Close("</mergeCells>");
  }
  w.Line("<pageSetup orientation=\"", OrientationWord(sheet.PageOrientation),
         "\" fitToHeight=\"0\" fitToWidth=\"0\" />");
  w.Close("</worksheet>");
}

std::string XlsxPackageWriter::SheetPart(int sheetIndex) {
  SheetStream stream(*this, FBook.Sheets[sheetIndex], sheetIndex);
  std::string out;
  std::string piece;
  stream.Size();  // the counting pass raises no progress
  while (stream.Next(piece)) out += piece;
  return out;
}

std::string XlsxPackageWriter::SheetRelsPart() const {
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Line("<Relationships xmlns=\"", kNsPkgRel, "\"/>");
  return out;
}

std::string XlsxPackageWriter::WorkbookRelsPart() const {
  const int n = FBook.Sheets.Count();
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Open("<Relationships xmlns=\"", kNsPkgRel, "\">");
  for (int i = 1; i <= n; ++i)
    w.Line("<Relationship Id=\"rId", i, "\" Type=\"", kNsRel, "/worksheet\" Target=\"worksheets/sheet", i, ".xml\"/>");
  w.Line("<Relationship Id=\"rId", n + 1, "\" Type=\"", kNsRel, "/styles\" Target=\"styles.xml\"/>");
  w.Line("<Relationship Id=\"rId", n + 2, "\" Type=\"", kNsRel, "/sharedStrings\" Target=\"sharedStrings.xml\"/>");
  w.Close("</Relationships>");
  return out;
}

std::string XlsxPackageWriter::ContentTypesPart() const {
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Line("<Types xmlns=\"", kNsContentTypes, "\">");
  w.Line("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>");
  w.Line("<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
  w.Line("<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
  for (int i = 1; i <= FBook.Sheets.Count(); ++i)
    w.Line("<Override PartName=\"/xl/worksheets/sheet", i,
           ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
  w.Line("<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
  w.Line("<Override PartName=\"/xl/sharedStrings.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
  w.Line("</Types>");
  return out;
}

std::string XlsxPackageWriter::RootRelsPart() const {
  std::string out;
  Lines w(out);
  w.Line(kDecl1);
  w.Open("<Relationships xmlns=\"", kNsPkgRel, "\">");
  w.Line("<Relationship Id=\"rId1\" Type=\"", kNsRel, "/officeDocument\" Target=\"xl/workbook.xml\"/>");
  w.Close("</Relationships>");
  return out;
}

std::string XlsxPackageWriter::SharedStringsPart() const {
  SharedStringsStream stream(*this);
  std::string out;
  std::string piece;
  while (stream.Next(piece)) out += piece;
  return out;
}

// ---------------------------------------------------------------------------------------------

void XlsxPackageWriter::Save(const std::string& fileName) {
  Prepare();
  try {
    TLmZipFile zip(fileName);
    // zlib's usual level: the archive library would otherwise use its strongest (and by far
    // slowest) level, for a few per cent less size.
    zip.SetCompressionLevel(6);
    zip.AddText("xl\\workbook.xml", WorkbookPart());
    zip.AddText("xl\\styles.xml", StylesPart());
    for (int i = 0; i < FBook.Sheets.Count(); ++i) {
      const std::string n = std::to_string(i + 1);
      zip.AddStream("xl\\worksheets\\sheet" + n + ".xml",
                    std::make_unique<SheetStream>(*this, FBook.Sheets[i], i));
      zip.AddText("xl\\worksheets\\_rels\\sheet" + n + ".xml.rels", SheetRelsPart());
    }
    zip.AddText("xl\\_rels\\workbook.xml.rels", WorkbookRelsPart());
    zip.AddText("[Content_Types].xml", ContentTypesPart());
    zip.AddText("_rels\\.rels", RootRelsPart());
    zip.AddStream("xl\\sharedStrings.xml", std::make_unique<SharedStringsStream>(*this));
    zip.Commit();
  } catch (const ZipWriteError& e) {
    throw TLmExcelSaveError(fileName, e.what(), e.SystemError());
  }
}

}  // namespace lw
