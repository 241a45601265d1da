// PDF documents through qpdf: the information dictionary, the page count from the page tree's
// root and the boxes of the first ten pages. qpdf reads the cross-reference table and only the
// objects asked for; its messages are discarded so nothing reaches the program's output.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define POINTERHOLDER_TRANSITION 4  // plain shared pointers, no deprecated holder
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdio>
#include <cstring>
#include <set>

#include "columns/readers/DocFormats.h"
#include "columns/readers/DocInfoInternal.h"
#include "columns/readers/TextCodec.h"

namespace lw::readers {
namespace {

constexpr std::size_t kMaxPages = 10;
constexpr int kMaxTreeDepth = 32;
constexpr std::size_t kMaxTreeNodes = 10000;
// Rebuilding a damaged cross-reference table scans the whole file: allowed for small files.
constexpr std::uint64_t kMaxRecoverySize = 64u << 20;

struct Inherited {
  QPDFObjectHandle mediaBox, cropBox;
  int rotate = 0;
};

bool BoxSize(QPDFObjectHandle box, double& width, double& height) {
  if (!box.isArray() || box.getArrayNItems() != 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i)
    if (!box.getArrayItem(i).getValueAsNumber(v[i])) return false;
  width = v[2] - v[0];
  height = v[3] - v[1];
  return true;
}

struct PageWalk {
  std::set<QPDFObjGen> seen;
  std::size_t nodes = 0;
  std::vector<PageBox> pages;

  void visit(QPDFObjectHandle node, Inherited inh, int depth) {
    if (pages.size() >= kMaxPages || depth > kMaxTreeDepth || ++nodes > kMaxTreeNodes) return;
    if (!node.isDictionary()) return;
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) return;  // a loop
    if (node.hasKey("/MediaBox")) inh.mediaBox = node.getKey("/MediaBox");
    if (node.hasKey("/CropBox")) inh.cropBox = node.getKey("/CropBox");
    if (auto r = node.getKey("/Rotate"); r.isInteger())
      inh.rotate = static_cast<int>(r.getIntValue() % 360);
    auto kids = node.getKey("/Kids");
    if (kids.isArray()) {
      const int n = kids.getArrayNItems();
      for (int i = 0; i < n && pages.size() < kMaxPages; ++i) visit(kids.getArrayItem(i), inh, depth + 1);
      return;
    }
    PageBox page;
    page.rotation = inh.rotate;
    if (BoxSize(inh.cropBox, page.width, page.height) ||
        BoxSize(inh.mediaBox, page.width, page.height))
      pages.push_back(page);
  }
};

// Every "<br>" (letter case ignored) becomes a line break.
std::string ReplaceLineBreakTags(const std::string& text) {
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

bool HasPdfHeader(int fd) {
  char head[1024];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n < 5) return false;
  for (ssize_t i = 0; i + 5 <= n; ++i)
    if (std::memcmp(head + i, "%PDF-", 5) == 0) return true;
  return false;
}

}  // namespace

bool ReadPdfInfo(const std::string& fileName, TOfficeDocInfo& info) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw ReadError("io.open", 0, "cannot open");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !HasPdfHeader(fd)) {
    ::close(fd);
    throw ReadError("pdf.header", 0, "not a PDF file");
  }
  FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    throw ReadError("io.open", 0, "cannot open");
  }
  QPDF pdf;
  auto logger = QPDFLogger::create();
  logger->setInfo(logger->discard());
  logger->setWarn(logger->discard());
  logger->setError(logger->discard());
  pdf.setLogger(logger);
  pdf.setSuppressWarnings(true);
  pdf.setAttemptRecovery(static_cast<std::uint64_t>(st.st_size) <= kMaxRecoverySize);
  pdf.processFile(fileName.c_str(), file, true);  // qpdf closes the file

  std::uint32_t& f = info.Found;
  QPDFObjectHandle dict = pdf.getTrailer().getKey("/Info");
  if (dict.isDictionary()) {
    for (const auto& key : dict.getKeys()) {
      QPDFObjectHandle value = dict.getKey(key);
      std::string text;
      if (value.isString()) text = SanitizeUtf8(value.getUTF8Value());
      else if (value.isName()) text = SanitizeUtf8(value.getName().substr(1));
      else continue;
      const std::string_view name = std::string_view(key).substr(1);
      if (EqualsNoCase(name, "Title")) info.Title = text, f |= difTitle;
      else if (EqualsNoCase(name, "Author")) info.Author = text, f |= difAuthor;
      else if (EqualsNoCase(name, "Subject")) info.Subject = text, f |= difSubject;
      else if (EqualsNoCase(name, "Keywords")) {
        info.Keywords = ReplaceLineBreakTags(text), f |= difKeywords;
      } else if (EqualsNoCase(name, "Creator")) info.CreatingApplication = text, f |= difCreatingApplication;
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

  QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
  if (auto count = pages.getKey("/Count"); count.isInteger()) {
    const long long n = count.getIntValue();
    info.PageCount = n < 1 ? 0 : ClampToInt32(n);
    f |= difPageCount;
  }
  PageWalk walk;
  walk.visit(pages, Inherited{}, 0);
  info.PageSizes = PageSizesText(walk.pages);
  if (!info.PageSizes.empty()) f |= difPageSizes;
  return true;
}

}  // namespace lw::readers
