#include "export/print/Report.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "export/print/CellPictures.h"
#include "platform/TextMetrics.h"

namespace lw {

DrawFont ToDrawFont(const TExportFont& font) {
  DrawFont f;
  f.Choice.Name = font.Name.empty() ? std::string("Arial") : font.Name;
  f.Choice.SizePt = font.Size > 0 ? font.Size : 10;
  f.Choice.Bold = font.Bold;
  f.Choice.Italic = font.Italic;
  f.Choice.Underline = font.Underline;
  f.Choice.StrikeOut = font.StrikeOut;
  f.Color = font.Color == clNone ? clBlack : ResolveColor(font.Color);
  return f;
}

ReportSettings MakeReportSettings(const TLmPrintToolPlain& tool, const TExportSettings& settings,
                                  double lineSpacingMM, bool colorizeGroupHeader) {
  ReportSettings s;
  s.Page = tool.PageGeometry();
  s.PageHead = tool.PageHead;
  s.PageFoot = tool.PageFoot;
  s.PageNumberPlaceholder = tool.PageNumberPlaceholder;
  s.Fonts() = settings.Fonts();
  s.UseLinesOdd = settings.UseLinesOdd;
  s.RecordLines = settings.RecordLines;
  s.LineSpacingMM = lineSpacingMM;
  s.FieldNamesDisplay = settings.FieldNamesDisplayType;
  s.ColorizeGroupHeader = colorizeGroupHeader;
  return s;
}

namespace {

/// Distance of the header and footer texts from their band's edge (about 1.1 mm).
constexpr double kHeadFootOffset = 4;
/// Space between a cell's picture and its text (the folder name beside its tree lines).
constexpr double kPictureTextGap = 2;
/// A text narrower than this beside a picture goes below it instead.
constexpr double kMinTextBesidePicture = 20;
/// Pictures up to this many pixels (icons, tree lines) are kept for the rows that repeat them.
constexpr qint64 kKeptPicturePixels = 8192;

/// Size of a cell picture on the page, in drawing units, for `available` units of width.
/// A picture that fits a square of that side is shown at its own size, one pixel per unit
/// (icons, tree lines); a larger one is fitted, aspect kept, into a square of 1.25 times that
/// side (rounded half to even) and shown at that size divided by 1.25 (rounded half away
/// from zero), so the page holds it at 1.25 times its display resolution.
struct PictureFit {
  int Width = 0, Height = 0;          // stored pixels
  double ShowWidth = 0, ShowHeight = 0;  // drawing units
};

PictureFit FitPicture(int width, int height, double available) {
  PictureFit fit;
  if (width <= 0 || height <= 0 || available < 1) return fit;
  if (width <= available && height <= available) {
    fit = {width, height, static_cast<double>(width), static_cast<double>(height)};
    return fit;
  }
  const double box = std::nearbyint(1.25 * available);
  const double ratio = static_cast<double>(width) / height;
  double w = width, h = height;
  if (w > box) {
    w = box;
    h = box / ratio;
  }
  if (h > box) {
    h = box;
    w = box * ratio;
  }
  fit.Width = std::max(1, static_cast<int>(std::nearbyint(w)));
  fit.Height = std::max(1, static_cast<int>(std::nearbyint(h)));
  fit.ShowWidth = std::max<long>(1, std::lround(fit.Width / 1.25));
  fit.ShowHeight = std::max<long>(1, std::lround(fit.Height / 1.25));
  return fit;
}

/// One piece of a band: a drawing in band coordinates (x on the page, y from the band's top).
struct BandItem {
  double Top = 0;
  double Bottom = 0;
  DrawOp Op;
  DrawFont Font;  // for text runs
};

struct Band {
  double Height = 0;
  TColor Background = clNone;
  bool LineTop = false;
  bool LineBottom = false;
  bool LinesLeftRight = false;
  std::vector<BandItem> Items;
};

bool IsVisibleFill(TColor color) {
  return color != clNone && (ResolveColor(color) & 0xFFFFFF) != 0xFFFFFF;
}

class ReportLayout {
 public:
  ReportLayout(TExportAssi& assi, const OutputFields& output, const ReportSettings& settings,
               TextMetrics& metrics, IPageSink& sink)
      : FAssi(assi), FOutput(output), FS(settings), FMetrics(metrics), FSink(sink) {
    const TPageGeometry& page = settings.Page;
    FPageW = MMToUnits(page.OrientedWidthMM());
    FPageH = MMToUnits(page.OrientedHeightMM());
    FLeft = MMToUnits(page.MarginLeftMM);
    FRight = FPageW - MMToUnits(page.MarginRightMM);
    FTop = MMToUnits(page.MarginTopMM);
    FBottom = FPageH - MMToUnits(page.MarginBottomMM);
    if (FRight < FLeft + 1) FRight = FLeft + 1;
    if (FBottom < FTop + 1) FBottom = FTop + 1;
    const double spacing = std::max(0.0, settings.LineSpacingMM);
    FRowSpace = std::round(MMToUnits(settings.RecordLines ? spacing : spacing / 2));
    // Columns: running left edge from the left margin, 5 mm between columns.
    double leftMM = 0;
    for (const TExpField* field : output.Fields) {
      const int widthMM = field->CalcedWidthInMM > 0 ? field->CalcedWidthInMM : std::max(5, field->WidthInMM);
      FColumns.push_back({FLeft + MMToUnits(leftMM), MMToUnits(widthMM)});
      leftMM += widthMM + kColumnGapMM;
    }
  }

  ReportResult Run(const std::function<void(int)>& onProgress) {
    FAssi.RecNo = 0;
    StartPage();
    if (Band title = TitleBand(); !title.Items.empty()) Place(title);
    std::vector<std::string> cells;
    TExpCellValue cell;
    int counter = 0;
    while (!FResult.Stopped && FAssi.OnHasNextRecord(FAssi)) {
      if (FS.Preview && counter >= FS.PreviewMaxRecords) break;
      ++counter;
      cells.clear();
      bool isNewGroup = false;
      bool printBand = true;
      bool incRecNo = true;
      if (FAssi.OnGetGroupHeader) FAssi.OnGetGroupHeader(FAssi, cells, isNewGroup, printBand, incRecNo);
      if (isNewGroup && printBand) {
        Band band = GroupBand(cells);
        Place(band);
      } else if (!isNewGroup) {
        Band band = DetailBand(cell);
        Place(band);
        ++FResult.Records;
      }
      if (incRecNo) {
        if (FAssi.OnNextRecord) FAssi.OnNextRecord(FAssi);
        ++FAssi.RecNo;
        FAssi.SkipNotSelRecords();
        if (onProgress) onProgress(FAssi.RecNo);
      }
    }
    if (!FResult.Stopped && FAssi.OnGetFooter) {
      std::string footer;
      FAssi.OnGetFooter(FAssi, footer);
      if (!footer.empty()) {
        Band band = SummaryBand(footer);
        Place(band);
      }
    }
    if (!FResult.Stopped) FinishPage();
    return FResult;
  }

 private:
  struct Column {
    double X;
    double W;
  };

  // --- bands

  /// Adds a wrapped label; returns its bottom.
  double AddLabel(Band& band, double x, double y, double w, const DrawFont& font,
                  TAlignment alignment, std::string_view text) {
    const int lineHeight = FMetrics.LineHeight(font.Choice);
    std::vector<std::string> lines =
        FMetrics.WrapLines(font.Choice, text, static_cast<int>(std::floor(w)), &FWidths);
    double top = y;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].empty()) {
        DrawTextRun run;
        run.Box = {x, top, w, static_cast<double>(lineHeight)};
        run.Alignment = alignment;
        run.TextWidth = i < FWidths.size() ? FWidths[i] : -1;
        run.Text = std::move(lines[i]);
        band.Items.push_back({top, top + lineHeight, std::move(run), font});
      }
      top += lineHeight;
    }
    return top;
  }

  /// Adds a cell picture at the top left of its cell (`x`, the row space below the band's
  /// top), fitted to the width `available`, on the band's colour; returns its box in band
  /// coordinates (empty for an empty picture).
  DrawRect AddPicture(Band& band, const QImage& source, double x, double available, TColor background) {
    const PictureFit fit = FitPicture(source.width(), source.height(), std::floor(available));
    if (fit.Width <= 0) return {};
    // Whole units, so a picture shown at its own size keeps its pixels exactly.
    const DrawRect box{std::round(x), FRowSpace, fit.ShowWidth, fit.ShowHeight};
    BandItem item;
    item.Top = box.Y;
    item.Bottom = box.Bottom();
    item.Op = DrawImage{box, PagePicture(source, fit.Width, fit.Height, background)};
    band.Items.push_back(std::move(item));
    return box;
  }

  /// The picture as the page keeps it: at the stored size, on the band's colour where it is
  /// transparent. The same source on the same colour gives the same image, so an output that
  /// keeps each image once (PDF) keeps a repeated icon or tree picture once.
  std::shared_ptr<const QImage> PagePicture(const QImage& source, int width, int height, TColor background) {
    const unsigned ground = ColorToArgb(background == clNone ? clWhite : background);
    const auto key = std::make_tuple(source.cacheKey(), width, height, ground);
    if (const auto it = FPictures.find(key); it != FPictures.end()) return it->second;
    QImage image = source.size() == QSize(width, height)
                       ? source
                       : source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
      QImage flat(image.size(), QImage::Format_RGB32);
      flat.fill(QColor::fromRgba(ground));
      QPainter p(&flat);
      p.drawImage(0, 0, image);
      p.end();
      image = std::move(flat);
    } else if (image.format() != QImage::Format_RGB32) {
      image = image.convertToFormat(QImage::Format_RGB32);
    }
    auto shared = std::make_shared<const QImage>(std::move(image));
    // Icons and tree pictures come again and again and are kept; previews are met once each
    // and are not, so the report never holds more than a page of them.
    if (static_cast<qint64>(width) * height <= kKeptPicturePixels) {
      if (FPictures.size() >= 256) FPictures.clear();
      FPictures.emplace(key, shared);
    }
    return shared;
  }

  Band TitleBand() {
    Band band;
    bool any = false;
    const DrawFont font = ToDrawFont(FS.FontHeader);
    double bottom = 0;
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      const TExpField& field = *FOutput.Fields[static_cast<int>(i)];
      const std::string caption = GetFieldNamesDisplay(field, FS.FieldNamesDisplay);
      if (!caption.empty()) any = true;
      bottom = std::max(bottom, AddLabel(band, FColumns[i].X, 0, FColumns[i].W, font, field.Alignment, caption));
    }
    if (!any) return {};
    band.Height = bottom;
    band.Background = FS.FontHeader.Background();
    band.LineBottom = !FS.RecordLines;
    return band;
  }

  TColor OddEvenColor(int counter) const {
    const bool odd = FS.UseLinesOdd && (counter + 1) % 2 != 0;
    return odd ? FS.FontLinesOdd.Background() : FS.FontLinesEven.Background();
  }

  Band GroupBand(const std::vector<std::string>& cells) {
    Band band;
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) text += ", ";
      text += cells[i];
    }
    TExportFont base;
    base.Size = 10;
    base.Color = clBlack;
    const DrawFont font = ToDrawFont(FS.ColorizeGroupHeader ? FS.FontGroupHeader : base);
    const double bottom = AddLabel(band, FLeft, FRowSpace, FRight - FLeft, font, taLeftJustify, text);
    band.Height = bottom + FRowSpace;
    band.Background = FS.ColorizeGroupHeader ? FS.FontGroupHeader.Background() : OddEvenColor(FOddEven);
    band.LineTop = FS.RecordLines;
    return band;
  }

  Band DetailBand(TExpCellValue& cell) {
    Band band;
    band.Background = OddEvenColor(FOddEven);
    band.LineTop = FS.RecordLines;
    ++FOddEven;
    const bool odd = FS.UseLinesOdd && FOddEven % 2 != 0;
    FAssi.IsLineEven = !odd;
    const DrawFont font = ToDrawFont(odd ? FS.FontLinesOdd : FS.FontLinesEven);
    double height = FRowSpace + FMetrics.LineHeight(font.Choice) + FRowSpace;
    std::string text;
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      TExpField& field = *FOutput.Fields[static_cast<int>(i)];
      cell.Reset();
      cell.ContentHeight = static_cast<int>(height);
      if (field.HasImage) cell.ImageBox = static_cast<int>(std::nearbyint(1.25 * FColumns[i].W));
      FAssi.CellFontColor = clNone;
      text.clear();
      if (field.SubFields().Count() > 0) {
        for (TExpField* sub : field.SubFields()) {
          cell.Reset();
          cell.ContentHeight = static_cast<int>(height);
          if (field.HasImage) cell.ImageBox = static_cast<int>(std::nearbyint(1.25 * FColumns[i].W));
          FAssi.OnGetValue(FAssi, *sub, cell);
          text += sub->GetCaption();
          text += ": ";
          text += cell.Value;
          text += "\r\n";
        }
        if (!text.empty()) text.resize(text.size() - 2);  // no empty line below the last
      } else {
        FAssi.OnGetValue(FAssi, field, cell);
        text = cell.Prefix + cell.Value + cell.Suffix;
      }
      const double margin = std::clamp<double>(cell.MarginLeft, 0, FColumns[i].W - 1);
      DrawFont cellFont = font;
      if (FAssi.CellFontColor != clNone) cellFont.Color = ResolveColor(FAssi.CellFontColor);
      double x = FColumns[i].X + margin;
      double w = FColumns[i].W - margin;
      double textTop = FRowSpace;
      if (field.HasImage && cell.Image) {
        if (const auto* picture = dynamic_cast<const TPictureCellImage*>(cell.Image.get())) {
          const DrawRect box = AddPicture(band, picture->Image, x, w, band.Background);
          if (box.W > 0) {
            height = std::max(height, box.Bottom() + FRowSpace);
            if (!text.empty()) {
              // The text goes beside the picture (the folder name right of its tree lines).
              if (w - box.W - kPictureTextGap >= kMinTextBesidePicture) {
                x += box.W + kPictureTextGap;
                w -= box.W + kPictureTextGap;
              } else {
                textTop = box.Bottom();
              }
            }
          }
        }
      }
      cell.Image.reset();
      const double bottom = AddLabel(band, x, textTop, w, cellFont, field.Alignment, text);
      if (!cell.Command.empty()) {
        BandItem link;
        link.Top = textTop;
        link.Bottom = bottom;
        link.Op = DrawLink{{x, textTop, w, bottom - textTop}, cell.Command};
        band.Items.push_back(std::move(link));
      }
      height = std::max(height, bottom + FRowSpace);
    }
    band.Height = height;
    return band;
  }

  Band SummaryBand(const std::string& footer) {
    Band band;
    const bool odd = FS.UseLinesOdd && (FOddEven + 1) % 2 != 0;
    const TExportFont& f = FS.HighlightGroupHeader ? FS.FontGroupHeader : odd ? FS.FontLinesOdd : FS.FontLinesEven;
    band.Background = FS.HighlightGroupHeader ? FS.FontGroupHeader.Background() : OddEvenColor(FOddEven);
    band.LineTop = FS.RecordLines;
    const double bottom = AddLabel(band, FLeft, FRowSpace, FRight - FLeft, ToDrawFont(f), taLeftJustify, footer);
    band.Height = bottom + FRowSpace;
    return band;
  }

  Band HeadFootBand(const TPrintHeadFoot& hf, int page) {
    Band band;
    if (hf.Caption.empty()) return band;
    TExportFont font = hf.Font;
    const double bottom = AddLabel(band, FLeft + 2, kHeadFootOffset, FRight - FLeft - 4, ToDrawFont(font),
                                   hf.Alignment, hf.PageText(page, FS.PageNumberPlaceholder));
    band.Height = bottom + kHeadFootOffset;
    band.Background = hf.BackgroundColor;
    band.LineTop = hf.Border == hfbTop || hf.Border == hfbTopBottom || hf.Border == hfbAll;
    band.LineBottom = hf.Border == hfbBottom || hf.Border == hfbTopBottom || hf.Border == hfbAll;
    band.LinesLeftRight = hf.Border == hfbAll;
    return band;
  }

  // --- pages

  void StartPage() {
    ++FPageNumber;
    FPage = std::make_unique<PageDrawing>(FPageW, FPageH);
    FPage->Number = FPageNumber;
    FLastFontIndex = -1;  // font indexes belong to their page
    Band head = HeadFootBand(FS.PageHead, FPageNumber);
    Band foot = HeadFootBand(FS.PageFoot, FPageNumber);
    // Header and footer never take more than a third of the page each.
    const double limit = (FBottom - FTop) / 3;
    head.Height = std::min(head.Height, limit);
    foot.Height = std::min(foot.Height, limit);
    if (head.Height > 0) Draw(head, FTop, head.Height);
    FBodyTop = FTop + head.Height;
    FBodyBottom = FBottom - foot.Height;
    FFoot = std::move(foot);
    FY = FBodyTop;
    FPageHasContent = false;
  }

  void FinishPage() {
    if (FFoot.Height > 0) Draw(FFoot, FBodyBottom, FFoot.Height);
    ++FResult.Pages;
    if (!FSink.AddPage(*FPage)) FResult.Stopped = true;
    FPage.reset();
  }

  void NextPage() {
    FinishPage();
    if (!FResult.Stopped) StartPage();
  }

  /// Draws the items of a band whose top is at `y` (items clipped at `height`).
  void Draw(Band& band, double y, double height, bool consume = false) {
    const DrawRect box{FLeft, y, FRight - FLeft, height};
    if (IsVisibleFill(band.Background)) FPage->Fill(box, band.Background);
    for (BandItem& item : band.Items) {
      if (item.Top >= height) continue;
      DrawOp op = consume ? std::move(item.Op) : item.Op;
      std::visit(
          [&](auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, DrawTextRun>) {
              o.Box.Y += y;
              if (FLastFontIndex < 0 || !(FLastFont == item.Font)) {
                FLastFont = item.Font;
                FLastFontIndex = FPage->FontIndex(item.Font);
              }
              o.Font = FLastFontIndex;
              if (item.Bottom > height) {
                o.Box.H = height - item.Top;  // clipped: drawn inside its cut box
                o.TextWidth = -1;
              }
            } else if constexpr (std::is_same_v<T, DrawLine>) {
              o.Y1 += y;
              o.Y2 += y;
            } else if constexpr (std::is_same_v<T, DrawImage>) {
              o.Box.Y = std::round(o.Box.Y + y);  // whole pixels for pictures at their own size
              if (item.Bottom > height) {
                // Clipped: the upper part of the picture, not the whole one squeezed.
                const double keep = height - item.Top;
                if (o.Image && o.Box.H > 0) {
                  const int rows = std::clamp(static_cast<int>(std::lround(o.Image->height() * keep / o.Box.H)), 1,
                                              std::max(1, o.Image->height()));
                  o.Image = std::make_shared<const QImage>(o.Image->copy(0, 0, o.Image->width(), rows));
                }
                o.Box.H = keep;
              }
            } else {
              o.Box.Y += y;
              if (item.Bottom > height) o.Box.H = height - item.Top;
            }
          },
          op);
      FPage->Ops.push_back(std::move(op));
    }
    if (band.LineTop) FPage->Line(box.X, box.Y, box.Right(), box.Y);
    if (band.LineBottom) FPage->Line(box.X, box.Bottom(), box.Right(), box.Bottom());
    if (band.LinesLeftRight) {
      FPage->Line(box.X, box.Y, box.X, box.Bottom());
      FPage->Line(box.Right(), box.Y, box.Right(), box.Bottom());
    }
    FPageHasContent = true;
  }

  /// Places a band at the running position, starting new pages as needed.
  void Place(Band& band) {
    while (!FResult.Stopped) {
      const double available = FBodyBottom - FY;
      if (band.Height <= available + 0.001) {
        Draw(band, FY, band.Height, true);
        FY += band.Height;
        return;
      }
      if (FY > FBodyTop + 0.001) {
        NextPage();
        continue;
      }
      // Taller than a whole page: the items that fit go here, the rest to the next page.
      std::vector<BandItem> rest;
      double cut = 0;
      for (const BandItem& item : band.Items)
        if (item.Bottom <= available + 0.001) cut = std::max(cut, item.Bottom);
      if (cut <= 0) cut = available;  // a single piece taller than the page: clipped
      Band piece = band;
      piece.Items.clear();
      piece.LineBottom = false;
      for (BandItem& item : band.Items) {
        if (item.Top < cut) piece.Items.push_back(item);
        else rest.push_back(std::move(item));
      }
      piece.Height = available;
      Draw(piece, FY, available);
      if (rest.empty()) {
        FY = FBodyBottom;
        return;
      }
      double shift = rest.front().Top;
      for (const BandItem& item : rest) shift = std::min(shift, item.Top);
      for (BandItem& item : rest) {
        item.Top -= shift;
        item.Bottom -= shift;
        std::visit(
            [&](auto& o) {
              using T = std::decay_t<decltype(o)>;
              if constexpr (std::is_same_v<T, DrawLine>) {
                o.Y1 -= shift;
                o.Y2 -= shift;
              } else {
                o.Box.Y -= shift;
              }
            },
            item.Op);
      }
      band.Items = std::move(rest);
      band.Height = std::max(band.Height - shift, 1.0);
      band.LineTop = false;
      NextPage();
    }
  }

  TExportAssi& FAssi;
  const OutputFields& FOutput;
  const ReportSettings& FS;
  TextMetrics& FMetrics;
  IPageSink& FSink;
  double FPageW, FPageH, FLeft, FRight, FTop, FBottom;
  double FRowSpace = 0;
  std::vector<Column> FColumns;
  std::unique_ptr<PageDrawing> FPage;
  Band FFoot;
  double FBodyTop = 0, FBodyBottom = 0, FY = 0;
  bool FPageHasContent = false;
  int FPageNumber = 0;
  int FOddEven = 0;
  std::vector<int> FWidths;
  DrawFont FLastFont;
  int FLastFontIndex = -1;
  std::map<std::tuple<qint64, int, int, unsigned>, std::shared_ptr<const QImage>> FPictures;
  ReportResult FResult;
};

}  // namespace

ReportResult RunBandedReport(TExportAssi& assi, const OutputFields& output,
                             const ReportSettings& settings, TextMetrics& metrics, IPageSink& sink,
                             const std::function<void(int)>& onProgress) {
  ReportLayout layout(assi, output, settings, metrics, sink);
  return layout.Run(onProgress);
}

}  // namespace lw
