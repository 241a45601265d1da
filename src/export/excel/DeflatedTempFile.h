#pragma once
// A part of an archive compressed ahead of the archive itself: text appended piece by piece
// is deflated (raw deflate, as ZIP entries hold it) into a temporary file without a name, so a
// large part never exists uncompressed, neither in memory nor on disk. The archive later
// copies the compressed bytes as they are (TLmZipFile::AddDeflated).
//
// The compression runs on a helper thread while the caller produces the next pieces, so
// producing and compressing a large part use two cores. At most a few pieces wait for it:
// memory stays bounded whatever the part's size.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lw {

class DeflatedTempFile {
 public:
  /// Opens the temporary file and starts the compression (level 1 fastest .. 9 smallest).
  /// Throws ZipWriteError when no temporary file can be made.
  explicit DeflatedTempFile(int level = 6);
  /// Stops the compression and removes the temporary file.
  ~DeflatedTempFile();
  DeflatedTempFile(const DeflatedTempFile&) = delete;
  DeflatedTempFile& operator=(const DeflatedTempFile&) = delete;

  /// Hands over the piece (which is left empty, its buffer possibly replaced by a used one)
  /// for compression. Throws ZipWriteError once the compression has failed (a full disk).
  void Append(std::string& piece);
  /// Appends a copy of text.
  void Append(std::string_view text);
  /// Compresses what is left and ends the deflate stream; waits for the helper. Throws
  /// ZipWriteError when anything failed. Appending afterwards is a logic error.
  void Finish();
  bool Finished() const { return FFinished; }

  /// After Finish: the uncompressed size, the compressed size and the CRC-32 of the content.
  std::uint64_t Size() const { return FSize; }
  std::uint64_t CompressedSize() const { return FCompressedSize; }
  std::uint32_t Crc() const { return FCrc; }
  /// Reads compressed bytes at offset; the number read (0 at the end), -1 with errno set on
  /// failure.
  long ReadCompressed(std::uint64_t offset, char* data, std::size_t size) const;

 private:
  void Run();
  void Compress(std::string& piece, bool last);
  void WriteOut(const unsigned char* data, std::size_t size);
  void ThrowIfFailed();

  int FFd = -1;
  int FLevel;
  bool FFinished = false;
  // Written by the helper; read by the caller after Finish (the join orders the accesses).
  std::uint64_t FSize = 0;
  std::uint64_t FCompressedSize = 0;
  std::uint32_t FCrc = 0;

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::string> FQueue;   // pieces waiting for the helper
  std::vector<std::string> FSpare;  // used buffers for the caller's next pieces
  bool FClosing = false;            // Finish or the destructor: no more pieces
  std::string FError;               // the first failure, with its errno
  int FErrno = 0;
  std::thread FHelper;

  struct Stream;
  Stream* FStream = nullptr;  // the helper's deflate state
};

}  // namespace lw
