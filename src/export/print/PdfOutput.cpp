/*
 * Draws the report's pages into a temporary PDF and then finishes that file with qpdf before it
 * reaches its target. Calls come in a fixed order: Open makes a private temporary folder and a
 * QPdfWriter on "pages.pdf"; each AddPage replays one PageDrawing through a single QPainter and
 * notes the link areas of that page with its 0-based index; Finish closes the painter and hands
 * the file and the links to FinishPdf. FinishPdf writes document information, viewer settings,
 * link annotations, compression and protection into "finished.pdf", which is then copied over the
 * target through AtomicFile. The destructor removes the temporary folder on every path.
 */
#include "export/print/PdfOutput.h"

#include <qpdf/qpdf-c.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "foundation/AtomicFile.h"
#include "foundation/TextEncoding.h"
#include "platform/OpenFile.h"
#include "platform/QtFonts.h"

namespace lw {

std::string PdfCreatorText(const std::string& programName) {
  return programName + " veltrum.example";
}

// Local time with its zone in minutes, for example "D:20260102030405+01'00'" for a zone one hour
// east (tm_gmtoff 3600 gives 60 minutes, so 01 and 00).
std::string PdfDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &local);
  // tm_gmtoff is in seconds; clamping to ±24 hours keeps the hour field at two digits.
  const int offset = static_cast<int>(std::clamp<long>(local.tm_gmtoff / 60, -24 * 60, 24 * 60));
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                std::abs(offset) % 60);
  return std::string(text) + zone;
}

// ------------------------------------------------------------------------------ finishing

namespace {

/// The qpdf handle, cleaned up on every path.
class Qpdf {
 public:
  // Errors are silenced so that Failed can fetch them as text instead of letting qpdf print them.
  Qpdf() : FData(qpdf_init()) { qpdf_silence_errors(FData); }
  ~Qpdf() { qpdf_cleanup(&FData); }
  Qpdf(const Qpdf&) = delete;
  Qpdf& operator=(const Qpdf&) = delete;
  qpdf_data Data() const { return FData; }
  // True on an error code or a pending error; a code with only warnings passes. The text falls
  // back to "qpdf" when qpdf gives none.
  bool Failed(QPDF_ERROR_CODE code, std::string& error) {
    if (!(code & QPDF_ERRORS) && !qpdf_has_error(FData)) return false;
    if (qpdf_has_error(FData)) {
      const char* text = qpdf_get_error_full_text(FData, qpdf_get_error(FData));
      error = text ? text : "qpdf";
    } else {
      error = "qpdf";
    }
    return true;
  }

 private:
  qpdf_data FData;
};

// Only true entries are written, so an off flag leaves its key absent.
void SetBool(qpdf_data q, qpdf_oh dict, const char* key, bool on) {
  if (on) qpdf_oh_replace_key(q, dict, key, qpdf_oh_new_bool(q, QPDF_TRUE));
}

}  // namespace

bool FinishPdf(const std::string& input, const std::string& output, const PdfDocumentInfo& info,
               double pageHeightUnits, const std::vector<PdfLinkArea>& links, std::string& error) {
  Qpdf qpdf;
  qpdf_data q = qpdf.Data();
  if (qpdf.Failed(qpdf_read(q, input.c_str(), nullptr), error)) return false;
  const TPdfOptionValues& o = info.Options;

  // Document information (text strings as Unicode, so umlauts survive).
  qpdf_oh trailer = qpdf_get_trailer(q);
  // A missing or malformed /Info entry is replaced by a new indirect dictionary, so the text keys
  // always have somewhere to go.
  qpdf_oh infoDict = qpdf_oh_get_key(q, trailer, "/Info");
  if (!qpdf_oh_is_dictionary(q, infoDict)) {
    infoDict = qpdf_make_indirect_object(q, qpdf_oh_new_dictionary(q));
    qpdf_oh_replace_key(q, trailer, "/Info", infoDict);
  }
  // An empty option removes the key, so no entry the input already had survives under an empty
  // option.
  auto text = [&](const char* key, const std::string& value) {
    if (value.empty()) qpdf_oh_remove_key(q, infoDict, key);
    else qpdf_oh_replace_key(q, infoDict, key, qpdf_oh_new_unicode_string(q, value.c_str()));
  };
  text("/Title", o.Title);
  text("/Author", o.Author);
  text("/Subject", o.Subject);
  text("/Keywords", o.Keywords);
  text("/Creator", info.Creator);
  // Removed first so a date is present only when UseCreationDate is set; an empty date from the
  // caller takes the current time.
  qpdf_oh_remove_key(q, infoDict, "/CreationDate");
  if (o.UseCreationDate)
    text("/CreationDate", info.CreationDate.empty() ? PdfDateNow() : info.CreationDate);

  // Viewer settings.
  qpdf_oh root = qpdf_get_root(q);
  static const char* kLayouts[] = {"/SinglePage", "/OneColumn", "/TwoColumnLeft", "/TwoColumnRight"};
  static const char* kModes[] = {"/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen"};
  // Clamping keeps the table index in range: for example, a layout of 7 becomes "/TwoColumnRight".
  qpdf_oh_replace_key(q, root, "/PageLayout", qpdf_oh_new_name(q, kLayouts[std::clamp(o.PageLayout, 0, 3)]));
  qpdf_oh_replace_key(q, root, "/PageMode", qpdf_oh_new_name(q, kModes[std::clamp(o.PageMode, 0, 3)]));
  // Written only when a flag is on; otherwise the input's /ViewerPreferences, if any, stays as it
  // is.
  if (o.HideToolbar || o.HideMenuBar || o.HideWindowUI || o.CenterWindow || o.FitWindow) {
    qpdf_oh prefs = qpdf_oh_new_dictionary(q);
    SetBool(q, prefs, "/HideToolbar", o.HideToolbar);
    SetBool(q, prefs, "/HideMenubar", o.HideMenuBar);
    SetBool(q, prefs, "/HideWindowUI", o.HideWindowUI);
    SetBool(q, prefs, "/CenterWindow", o.CenterWindow);
    SetBool(q, prefs, "/FitWindow", o.FitWindow);
    qpdf_oh_replace_key(q, root, "/ViewerPreferences", prefs);
  }

  // Link annotations.
  constexpr double kPt = 72.0 / kDrawUnitsPerInch;
  for (const PdfLinkArea& link : links) {
    // Links on pages the document does not have are skipped.
    if (link.Page < 0 || link.Page >= qpdf_get_num_pages(q)) continue;
    qpdf_oh page = qpdf_get_page_n(q, static_cast<size_t>(link.Page));
    qpdf_oh annots = qpdf_oh_get_key(q, page, "/Annots");
    if (!qpdf_oh_is_array(q, annots)) {
      annots = qpdf_oh_new_array(q);
      qpdf_oh_replace_key(q, page, "/Annots", annots);
    }
    qpdf_oh rect = qpdf_oh_new_array(q);
    qpdf_oh_append_item(q, rect, qpdf_oh_new_real_from_double(q, link.Box.X * kPt, 2));
    // PDF y runs upward from the page bottom while boxes run down from the top. For a page of 1000
    // units and a box at Y 100 with height 20, the rectangle spans 880 to 900 units before
    // scaling.
    qpdf_oh_append_item(q, rect, qpdf_oh_new_real_from_double(q, (pageHeightUnits - link.Box.Bottom()) * kPt, 2));
    qpdf_oh_append_item(q, rect, qpdf_oh_new_real_from_double(q, link.Box.Right() * kPt, 2));
    qpdf_oh_append_item(q, rect, qpdf_oh_new_real_from_double(q, (pageHeightUnits - link.Box.Y) * kPt, 2));
    // A [0 0 0] border leaves the link area unframed.
    qpdf_oh border = qpdf_oh_new_array(q);
    for (int i = 0; i < 3; ++i) qpdf_oh_append_item(q, border, qpdf_oh_new_integer(q, 0));
    qpdf_oh action = qpdf_oh_new_dictionary(q);
    qpdf_oh_replace_key(q, action, "/S", qpdf_oh_new_name(q, "/URI"));
    qpdf_oh_replace_key(q, action, "/URI", qpdf_oh_new_string(q, link.Target.c_str()));
    qpdf_oh annot = qpdf_oh_new_dictionary(q);
    qpdf_oh_replace_key(q, annot, "/Type", qpdf_oh_new_name(q, "/Annot"));
    qpdf_oh_replace_key(q, annot, "/Subtype", qpdf_oh_new_name(q, "/Link"));
    qpdf_oh_replace_key(q, annot, "/Rect", rect);
    qpdf_oh_replace_key(q, annot, "/Border", border);
    qpdf_oh_replace_key(q, annot, "/A", action);
    qpdf_oh_append_item(q, annots, qpdf_make_indirect_object(q, annot));
  }

  // The compression and encryption settings apply to this write, so they must come after
  // qpdf_init_write and before qpdf_write.
  if (qpdf.Failed(qpdf_init_write(q, output.c_str()), error)) return false;
  // "Ja": Qt's streams are Flate already and stay as they are, the others are compressed;
  // "Nein": every stream is written uncompressed.
  qpdf_set_stream_data_mode(q, o.Compression == 1 ? qpdf_s_preserve : qpdf_s_uncompress);
  qpdf_set_compress_streams(q, o.Compression == 1 ? QPDF_TRUE : QPDF_FALSE);
  if (o.ProtectionEnabled) {
    // The standard security handler with AES and a 128-bit key (revision 4), as readers of
    // the program's PDFs have always been given; passwords in the ANSI code page.
    const std::string user = Utf8ToAnsi(o.UserPassword);
    const std::string owner = Utf8ToAnsi(o.OwnerPassword);
    qpdf_set_r4_encryption_parameters_insecure(
        q, user.c_str(), owner.c_str(), o.AllowExtractInfo, o.AllowCopy, o.AllowAssemble,
        o.AllowModifyAnno, o.AllowFillAnnotation, o.AllowModify,
        o.AllowPrint ? qpdf_r3p_full : qpdf_r3p_none, QPDF_TRUE, QPDF_TRUE);
  }
  if (qpdf.Failed(qpdf_write(q), error)) return false;
  return true;
}

// ------------------------------------------------------------------------------ the sink

struct PdfPageSink::Impl {
  // The writer must outlive the painter's use of it; the destructor and Finish end the painter
  // before releasing it.
  std::unique_ptr<QPdfWriter> Writer;
  QPainter Painter;
};

PdfPageSink::PdfPageSink(std::string fileName, double widthMM, double heightMM)
    : FFileName(std::move(fileName)), FWidthMM(widthMM), FHeightMM(heightMM) {}

// Covers runs that fail or never finish: an active painter is ended before its writer goes, then
// the temporary folder is removed.
PdfPageSink::~PdfPageSink() {
  if (FImpl && FImpl->Painter.isActive()) FImpl->Painter.end();
  FImpl.reset();
  if (!FTempFolder.empty()) RemovePrivateTempFolder(FTempFolder);
}

bool PdfPageSink::Open() {
  if (!EnsureGuiApplication()) {
    FError = "no application object for drawing";
    return false;
  }
  FTempFolder = MakePrivateTempFolder();
  if (FTempFolder.empty()) {
    FError = "no temporary folder";
    return false;
  }
  FImpl = std::make_unique<Impl>();
  FImpl->Writer = std::make_unique<QPdfWriter>(QString::fromStdString(FTempFolder + "/pages.pdf"));
  QPdfWriter& w = *FImpl->Writer;
  // One drawing unit becomes one device unit of the painter, so the replayed coordinates need no
  // scaling.
  w.setResolution(static_cast<int>(kDrawUnitsPerInch));
  // Zero margins make the painter's origin the corner of the sheet, as the page drawings expect.
  w.setPageLayout(QPageLayout(QPageSize(QSizeF(FWidthMM, FHeightMM), QPageSize::Millimeter),
                              QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  w.setCreator(QStringLiteral("Veltrum Listwright"));
  return true;
}

bool PdfPageSink::AddPage(const PageDrawing& page) {
  if (!FImpl) return false;
  // QPainter::begin starts the first page itself; only later pages need newPage.
  if (FPages == 0) {
    if (!FImpl->Painter.begin(FImpl->Writer.get())) {
      FError = "cannot write the temporary PDF";
      return false;
    }
  } else if (!FImpl->Writer->newPage()) {
    FError = "cannot add a page";
    return false;
  }
  ReplayPage(page, FImpl->Painter);
  // Each link area is recorded with this page's 0-based index before the count is raised.
  for (const DrawOp& op : page.Ops)
    if (const auto* link = std::get_if<DrawLink>(&op)) FLinks.push_back({FPages, link->Box, link->Target});
  ++FPages;
  return true;
}

bool PdfPageSink::Finish(const PdfDocumentInfo& info) {
  if (!FImpl) return false;
  if (FPages == 0) {
    // A report always has a page; an empty one is still a document.
    PageDrawing empty(MMToUnits(FWidthMM), MMToUnits(FHeightMM));
    if (!AddPage(empty)) return false;
  }
  // Ending the painter completes "pages.pdf"; the writer is then released so qpdf can read the
  // finished file.
  if (!FImpl->Painter.end()) {
    FError = "cannot finish the temporary PDF";
    return false;
  }
  FImpl.reset();
  std::vector<PdfLinkArea> links;
  links.reserve(FLinks.size());
  // The targets are moved and the list is cleared, so a second Finish carries no links.
  for (PageLink& l : FLinks) links.push_back({l.Page, l.Box, std::move(l.Target)});
  FLinks.clear();
  const std::string finished = FTempFolder + "/finished.pdf";
  if (!FinishPdf(FTempFolder + "/pages.pdf", finished, info, MMToUnits(FHeightMM), links, FError))
    return false;
  // Into place through a temporary file next to the target.
  if (const FileResult copied = AtomicFile::CopyFileInto(finished, FFileName); !copied) {
    FError = copied.Message;
    return false;
  }
  return true;
}

}  // namespace lw
