/*
 * Holds the fixed extension pattern lists as function-local statics, each built on first call and
 * returned by reference. It also holds the extension test, which ignores case, and the merge of
 * picture and EXIF patterns into one sorted mask list. Every list is a plain string of "*.ext"
 * entries separated by semicolons.
 */
#include "columns/media/MediaTypes.h"

#include <algorithm>
#include <vector>

namespace lw {
namespace {

// Only A to Z are changed; bytes outside ASCII pass through as they are.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::vector<std::string> SplitPatterns(std::string_view list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty parts are dropped, so "a;;b" gives a and b and a trailing semicolon adds nothing; the <=
  // lets the part after the last semicolon be read.
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) parts.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

const std::string& MediaFileTypesAudio() {
  static const std::string list =
      "*.mp2;*.mp3;*.wav;*.ogg;*.oga;*.wma;*.ra;*.ac3;*.dts;*.aac;*.ape;*.mac;*.flac;*.dat;"
      "*.aiff;*.aifc;*.au;*.iff;*.paf;*.sd2;*.irca;*.w64;*.mat;*.pvf;*.xi;*.sds;*.avr;*.m4a;"
      "*.asf";
  return list;
}

const std::string& MediaFileTypesVideo() {
  static const std::string list =
      "*.mkv;*.mka;*.ogm;*.ogv;*.avi;*.mpeg;*.mpg;*.vob;*.mp4;*.mpgv;*.mpv;*.m1v;*.m2v;*.wmv;"
      "*.qt;*.mov;*.rm;*.rmvb;*.ifo;*.fli;*.mts;*.m4v;*.asf";
  return list;
}

// The audio list followed by the video list, with *.asf, which both contain, listed once; a change
// to either list has to be made here too.
const std::string& MediaFileTypes() {
  static const std::string list =
      "*.mp2;*.mp3;*.wav;*.ogg;*.oga;*.wma;*.ra;*.ac3;*.dts;*.aac;*.ape;*.mac;*.flac;*.dat;"
      "*.aiff;*.aifc;*.au;*.iff;*.paf;*.sd2;*.irca;*.w64;*.mat;*.pvf;*.xi;*.sds;*.avr;*.m4a;"
      "*.mkv;*.mka;*.ogm;*.ogv;*.avi;*.mpeg;*.mpg;*.vob;*.mp4;*.mpgv;*.mpv;*.m1v;*.m2v;*.wmv;"
      "*.qt;*.mov;*.rm;*.rmvb;*.ifo;*.fli;*.mts;*.m4v;*.asf";
  return list;
}

const std::string& ExifFileTypes() {
  static const std::string list =
      "*.jpg;*.jpeg;*.jpe;*.tif;*.tiff;*.nef;*.3fr;*.acr;*.btf;*.cr2;*.crw;*.ciff;*.cs1;*.dcm;"
      "*.dc3;*.dic;*.dicm;*.dcp;*.dcr;*.dng;*.dpx;*.erf;*.exif;*.exr;*.fff;*.hdr;*.iiq;*.ind;"
      "*.indd;*.indt;*.inx;*.j2c;*.jpc;*.jp2;*.jpf;*.j2k;*.jpm;*.jpx;*.k25;*.kdc;*.miff;*.mif;"
      "*.mpo;*.mrw;*.nef;*.nrw;*.orf;*.pcd;*.pef;*.pict;*.pct;*.pmp;*.png;*.jng;*.mng;*.psd;"
      "*.psb;*.psp;*.pspimage;*.raf;*.raw;*.rw2;*.rwl;*.rwz;*.sr2;*.srf;*.srw;*.svg;*.vrd;*.x3f";
  return list;
}

const std::string& ExifJpegFileTypes() {
  static const std::string list = "*.jpg;*.jpeg;*.jpe";
  return list;
}

const std::string& ExifTiffFileTypes() {
  static const std::string list = "*.tif;*.tiff;*.nef";
  return list;
}

bool ExtensionInList(std::string_view fileExt, std::string_view patterns) {
  if (fileExt.empty()) return false;
  // Both texts are lowercased afresh on each call.
  return AsciiLower(patterns).find(AsciiLower(fileExt)) != std::string::npos;
}

std::string ImageFileGroupMasks(std::string_view pictureExts) {
  std::vector<std::string> masks = SplitPatterns(pictureExts);
  for (std::string& m : SplitPatterns(ExifFileTypes())) masks.push_back(std::move(m));
  // The stable sort keeps input order among entries that differ only in case, so unique keeps the
  // first of them, and a pictureExts spelling wins over an ExifFileTypes one; *.nef, listed twice
  // in ExifFileTypes, also ends up once.
  std::stable_sort(masks.begin(), masks.end(), [](const std::string& a, const std::string& b) {
    return AsciiLower(a) < AsciiLower(b);
  });
  masks.erase(std::unique(masks.begin(), masks.end(),
                          [](const std::string& a, const std::string& b) {
                            return AsciiLower(a) == AsciiLower(b);
                          }),
              masks.end());
  std::string joined;
  for (const std::string& m : masks) {
    if (!joined.empty()) joined += ';';
    joined += m;
  }
  return joined;
}

}  // namespace lw
