// Reading a file through the MediaInfo library. Kept apart from the rest of TLmMediaInfo,
// which the program uses to hold and show a worker's answer, so that only the media module
// (and the worker) link the library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <MediaInfo/MediaInfo.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "columns/media/LmMediaInfo.h"
#include "foundation/Utf8.h"
#include "platform/ReadOnlyFile.h"

namespace lw {
namespace {

std::string WideToUtf8(const MediaInfoLib::String& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) AppendUtf8(out, static_cast<char32_t>(wc));
  return out;
}

MediaInfoLib::String AsciiToWide(std::string_view text) {
  return MediaInfoLib::String(text.begin(), text.end());
}

/// The reading loop of the library's buffer interface: the file is opened here (byte names
/// stay byte names, nothing but this file is touched) and fed in blocks until the library has
/// what it needs, following its requests to jump.
bool ParseFile(MediaInfoLib::MediaInfo& info, const std::string& fileName) {
  const int fd = OpenRegularFileForReading(AT_FDCWD, fileName.c_str());
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const auto fileSize = static_cast<ZenLib::int64u>(st.st_size);

  constexpr std::size_t kBlock = 64 * 1024;
  constexpr int kMaxJumps = 100000;
  std::vector<ZenLib::int8u> buffer(kBlock);
  info.Open_Buffer_Init(fileSize, 0);
  ZenLib::int64u position = 0;
  std::size_t status = 0;
  int jumps = 0;
  for (;;) {
    ssize_t n;
    do {
      n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(position));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) break;
    position += static_cast<ZenLib::int64u>(n);
    status = info.Open_Buffer_Continue(buffer.data(), static_cast<std::size_t>(n));
    if (status & 0x08) break;  // finished
    const ZenLib::int64u jump = info.Open_Buffer_Continue_GoTo_Get();
    if (jump != static_cast<ZenLib::int64u>(-1)) {
      if (++jumps > kMaxJumps || jump > fileSize) break;
      position = jump;
      info.Open_Buffer_Init(fileSize, position);
    }
  }
  status = info.Open_Buffer_Finalize();
  // Accepted, and a container or stream format was recognised (empty files and text are
  // accepted without one).
  return (status & 0x01) != 0 &&
         !info.Get(MediaInfoLib::Stream_General, 0, L"Format", MediaInfoLib::Info_Text,
                   MediaInfoLib::Info_Name).empty();
}

}  // namespace

bool TLmMediaInfo::LoadFromFile(const std::string& fileName) {
  Clear();
  try {
    auto info = std::make_unique<MediaInfoLib::MediaInfo>();
    if (!ParseFile(*info, fileName)) return false;
    Fill([&info](MediaStream stream, std::string_view parameter) {
      const MediaInfoLib::stream_t kind = stream == MediaStream::General ? MediaInfoLib::Stream_General
                                          : stream == MediaStream::Video ? MediaInfoLib::Stream_Video
                                                                         : MediaInfoLib::Stream_Audio;
      return WideToUtf8(info->Get(kind, 0, AsciiToWide(parameter), MediaInfoLib::Info_Text,
                                  MediaInfoLib::Info_Name));
    });
    return true;
  } catch (...) {
    Clear();
    return false;
  }
}

}  // namespace lw
