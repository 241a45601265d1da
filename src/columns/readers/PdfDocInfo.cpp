// PDF documents through qpdf: the information dictionary, the page count from the page tree's
// root and the boxes of the first ten pages. qpdf reads the cross-reference table and only the
// objects asked for; its messages are discarded so nothing reaches the program's output.
// qpdf's C interface is used: it keeps qpdf's exceptions inside the library and compiles with
// every compiler the project builds with.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/qpdf-c.h>
#include <qpdf/qpdflogger-c.h>

#include <cstring>
#include <set>
#include <utility>

#include "columns/readers/DocFormats.h"
#include "columns/readers/DocInfoInternal.h"
#include "columns/readers/TextCodec.h"
#include "platform/ReadOnlyFile.h"

namespace lw::readers {
namespace {

// PageWalk stops collecting once this many pages have a usable box, so PageSizes describes at most
// the first ten leaves.
constexpr std::size_t kMaxPages = 10;
// The depth and node limits bound the recursion on a deep or very large page tree. Every call that
// passes the page and depth checks counts as a node, even one that turns out not to be a
// dictionary.
constexpr int kMaxTreeDepth = 32;
constexpr std::size_t kMaxTreeNodes = 10000;
// Rebuilding a damaged cross-reference table scans the whole file: allowed for small files.
constexpr std::uint64_t kMaxRecoverySize = 64u << 20;

// Owns the qpdf handle and its logger; every object handle dies with it.
class QpdfSession {
 public:
  // All three logger channels are set to discard before the logger is attached. Together with
  // silenced errors and suppressed warnings, this means qpdf writes nothing itself; failures are
  // read back through qpdf_get_error instead.
  QpdfSession() : q_(qpdf_init()), logger_(qpdflogger_create()) {
    qpdflogger_set_info(logger_, qpdf_log_dest_discard, nullptr, nullptr);
    qpdflogger_set_warn(logger_, qpdf_log_dest_discard, nullptr, nullptr);
    qpdflogger_set_error(logger_, qpdf_log_dest_discard, nullptr, nullptr);
    qpdf_set_logger(q_, logger_);
    qpdf_silence_errors(q_);
    qpdf_set_suppress_warnings(q_, 1);
  }
  // qpdf_cleanup frees every object handle obtained from this session, so no qpdf_oh may be used
  // after the session is destroyed.
  ~QpdfSession() {
    qpdf_cleanup(&q_);
    qpdflogger_cleanup(&logger_);
  }
  // A copy would clean up the same handles twice.
  QpdfSession(const QpdfSession&) = delete;
  QpdfSession& operator=(const QpdfSession&) = delete;
  qpdf_data get() const { return q_; }

 private:
  qpdf_data q_;
  qpdflogger_handle logger_;
};

// These attributes pass from a page tree node down to its descendants. They are passed by value,
// so an override in one subtree never reaches a sibling. A box value of 0 means no box has been
// seen yet.
struct Inherited {
  qpdf_oh mediaBox = 0, cropBox = 0;
  int rotate = 0;
};

class PageWalk {
 public:
  explicit PageWalk(qpdf_data q) : q_(q) {}
  std::vector<PageBox> pages;

  // Walks the tree depth first, so pages are collected in document order. Indirect nodes are
  // remembered by object id and generation, and a node seen again is skipped.
  void visit(qpdf_oh node, Inherited inh, int depth) {
    if (pages.size() >= kMaxPages || depth > kMaxTreeDepth || ++nodes_ > kMaxTreeNodes) return;
    if (!qpdf_oh_is_dictionary(q_, node)) return;
    if (qpdf_oh_is_indirect(q_, node) &&
        !seen_.insert({qpdf_oh_get_object_id(q_, node), qpdf_oh_get_generation(q_, node)}).second)
      return;  // a loop in the page tree
    if (qpdf_oh_has_key(q_, node, "/MediaBox")) inh.mediaBox = qpdf_oh_get_key(q_, node, "/MediaBox");
    if (qpdf_oh_has_key(q_, node, "/CropBox")) inh.cropBox = qpdf_oh_get_key(q_, node, "/CropBox");
    const qpdf_oh rotate = qpdf_oh_get_key(q_, node, "/Rotate");
    // The remainder keeps the sign, so 450 becomes 90 and -90 stays -90.
    if (qpdf_oh_is_integer(q_, rotate))
      inh.rotate = static_cast<int>(qpdf_oh_get_int_value(q_, rotate) % 360);
    // Any node with a /Kids array is treated as an inner node and any other dictionary as a page,
    // whatever its /Type says.
    const qpdf_oh kids = qpdf_oh_get_key(q_, node, "/Kids");
    if (qpdf_oh_is_array(q_, kids)) {
      const int n = qpdf_oh_get_array_n_items(q_, kids);
      for (int i = 0; i < n && pages.size() < kMaxPages; ++i)
        visit(qpdf_oh_get_array_item(q_, kids, i), inh, depth + 1);
      return;
    }
    PageBox page;
    page.rotation = inh.rotate;
    // The crop box takes precedence over the media box. A page with neither usable box is left
    // out, so the list can be shorter than PageCount.
    if (boxSize(inh.cropBox, page) || boxSize(inh.mediaBox, page)) pages.push_back(page);
  }

 private:
  // A box is [x1 y1 x2 y2], so [0 0 595 842] gives 595 by 842. The box must have exactly four
  // numeric items; otherwise the function returns false.
  bool boxSize(qpdf_oh box, PageBox& page) {
    if (box == 0 || !qpdf_oh_is_array(q_, box) || qpdf_oh_get_array_n_items(q_, box) != 4)
      return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
      if (!qpdf_oh_get_value_as_number(q_, qpdf_oh_get_array_item(q_, box, i), &v[i])) return false;
    page.width = v[2] - v[0];
    page.height = v[3] - v[1];
    return true;
  }

  qpdf_data q_;
  std::set<std::pair<int, int>> seen_;
  std::size_t nodes_ = 0;
};

// Every "<br>" (letter case ignored) becomes a line break.
std::string ReplaceLineBreakTags(const std::string& text) {
  // Positions found in the lowered copy are applied to the original text, so the two must have the
  // same length. For example, "a<BR>b" gives "a", a line break, then "b".
  const std::string lower = AsciiLower(text);
  std::string out;
  std::size_t from = 0;
  for (std::size_t p; (p = lower.find("<br>", from)) != std::string::npos; from = p + 4) {
    out.append(text, from, p - from);
    out.push_back('\n');
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Accepts "%PDF-" anywhere in the first 1024 bytes, not only at offset 0. A failed or short read
// (n below 5) gives false.
bool HasPdfHeader(int fd) {
  char head[1024];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  for (ssize_t i = 0; i + 5 <= n; ++i)
    if (std::memcmp(head + i, "%PDF-", 5) == 0) return true;
  return false;
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { ::close(fd_); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

}  // namespace

bool ReadPdfInfo(const std::string& fileName, TOfficeDocInfo& info) {
  const int fd = OpenRegularFileForReading(AT_FDCWD, fileName.c_str());
  if (fd < 0) throw ReadError("io.open", 0, "cannot open as a regular file");
  // The closer is declared before the session, so the session is destroyed first and the
  // descriptor is closed after it, on every exit including throws.
  const FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !HasPdfHeader(fd))
    throw ReadError("pdf.header", 0, "not a PDF file");

  QpdfSession session;
  qpdf_data q = session.get();
  // The file size from fstat decides whether qpdf may rebuild a damaged cross-reference table.
  qpdf_set_attempt_recovery(q, static_cast<std::uint64_t>(st.st_size) <= kMaxRecoverySize);
  // qpdf reads the file we already hold open, so what was checked is what is read.
  const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(fd);
  // The empty password means only files that open without a user password can be read.
  if (qpdf_read(q, viaDescriptor.c_str(), "") & QPDF_ERRORS) {
    const qpdf_error e = qpdf_get_error(q);
    throw ReadError("pdf.open", e ? static_cast<std::uint64_t>(qpdf_get_error_file_position(q, e)) : 0,
                    e ? qpdf_get_error_message_detail(q, e) : "cannot read the PDF");
  }

  // Found bits are set only for fields the file actually supplied; a date that does not parse
  // leaves its bit clear.
  std::uint32_t& f = info.Found;
  const qpdf_oh dict = qpdf_oh_get_key(q, qpdf_get_trailer(q), "/Info");
  if (qpdf_oh_is_dictionary(q, dict)) {
    // The keys are collected before any value is looked up, capped at 1000 so a huge dictionary
    // stays bounded.
    std::vector<std::string> keys;
    qpdf_oh_begin_dict_key_iter(q, dict);
    while (qpdf_oh_dict_more_keys(q) && keys.size() < 1000) keys.emplace_back(qpdf_oh_dict_next_key(q));
    for (const auto& key : keys) {
      const qpdf_oh value = qpdf_oh_get_key(q, dict, key.c_str());
      std::string text;
      if (qpdf_oh_is_string(q, value)) {
        const char* s = qpdf_oh_get_utf8_value(q, value);
        // The length comes from qpdf rather than from a terminating NUL.
        text = SanitizeUtf8UpToNul(std::string_view(s, qpdf_get_last_string_length(q)));
      } else if (qpdf_oh_is_name(q, value)) {
        // The +1 skips the name's leading slash.
        text = SanitizeUtf8UpToNul(qpdf_oh_get_name(q, value) + 1);
      } else {
        continue;
      }
      // Dictionary keys start with "/", which is dropped before the case-insensitive comparison.
      const std::string_view name = std::string_view(key).substr(1);
      if (EqualsNoCase(name, "Title")) info.Title = text, f |= difTitle;
      else if (EqualsNoCase(name, "Author")) info.Author = text, f |= difAuthor;
      else if (EqualsNoCase(name, "Subject")) info.Subject = text, f |= difSubject;
      else if (EqualsNoCase(name, "Keywords")) info.Keywords = ReplaceLineBreakTags(text), f |= difKeywords;
      else if (EqualsNoCase(name, "Creator")) info.CreatingApplication = text, f |= difCreatingApplication;
      else if (EqualsNoCase(name, "Producer")) info.LastSavedBy = text, f |= difLastSavedBy;
      else if (EqualsNoCase(name, "CreationDate")) {
        info.Created = ParsePdfDate(text);
        if (info.Created != 0) f |= difCreated;
      } else if (EqualsNoCase(name, "ModDate")) {
        info.LastSaved = ParsePdfDate(text);
        if (info.LastSaved != 0) f |= difLastSaved;
      }
    }
  }

  const qpdf_oh pages = qpdf_oh_get_key(q, qpdf_get_root(q), "/Pages");
  // Count is taken from the root of the page tree. Zero or negative values become 0, but the bit
  // is still set because the file stored a count.
  const qpdf_oh count = qpdf_oh_get_key(q, pages, "/Count");
  if (qpdf_oh_is_integer(q, count)) {
    const long long n = qpdf_oh_get_int_value(q, count);
    info.PageCount = n < 1 ? 0 : ClampToInt32(n);
    f |= difPageCount;
  }
  PageWalk walk(q);
  // The walk starts at the root with nothing inherited and depth 0.
  walk.visit(pages, Inherited{}, 0);
  info.PageSizes = PageSizesText(walk.pages);
  if (!info.PageSizes.empty()) f |= difPageSizes;
  return true;
}

}  // namespace lw::readers
