#pragma once
// A part of an archive compressed ahead of the archive itself: text appended piece by piece
// is deflated (raw deflate, as ZIP entries hold it) into a temporary file without a name, so a
// large part never exists uncompressed, neither in memory nor on disk. The archive later
// copies the compressed bytes as they are (TLmZipFile::AddDeflated).
//
// The text is cut into blocks of a fixed size, which two compressor threads deflate each on
// its own while the caller produces the next pieces. A block's deflate state starts primed
// with the last 32 KiB of the text before it, so a match may reach back into the preceding
// block as in one stream; every block but the last ends byte-aligned (a sync flush), so the
// compressed blocks, written in their order, form one deflate stream. The cuts depend only on
// the text: the same text always gives the same bytes. At most a few blocks are on their way
// at any time, so memory stays bounded whatever the part's size. A part smaller than one
// block is compressed by Finish on the caller's thread, without starting the compressors.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lw {

class DeflatedTempFile {
 public:
  /// Opens the temporary file and prepares the compression (level 1 fastest .. 9 smallest).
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
  /// Compresses what is left and ends the deflate stream; waits for the compressors. Throws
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
  struct Block;
  struct Stream;

  void Add(const char* data, std::size_t size);
  void Submit(bool last);
  void StartCompressors();
  void RunCompressor(Stream& stream);
  void Compress(Stream& stream, Block& block) const;
  void WriteReady(std::unique_lock<std::mutex>& lock);
  void WriteBlock(const Block& block);
  void WriteOut(const unsigned char* data, std::size_t size);
  void SetError(const std::exception& e);
  void ThrowIfFailed();

  int FFd = -1;
  int FLevel;
  bool FFinished = false;
  std::uint64_t FSize = 0;  // counted by the caller
  // Written by whichever thread writes the compressed blocks (one at a time, see FWriting);
  // read by the caller after Finish (the joins order the accesses).
  std::uint64_t FCompressedSize = 0;
  std::uint32_t FCrc = 0;

  std::unique_ptr<Block> FCurrent;  // the block the caller fills

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<Block*> FWaiting;                    // handed over, not yet taken by a compressor
  std::deque<std::unique_ptr<Block>> FInFlight;   // handed over, not yet written; in order
  std::vector<std::unique_ptr<Block>> FSpare;     // written blocks, for reuse
  bool FWriting = false;  // a thread is writing the finished blocks at the front of FInFlight
  bool FClosing = false;  // Finish or the destructor: the compressors end when nothing waits
  std::string FError;     // the first failure, with its errno
  int FErrno = 0;

  std::vector<std::unique_ptr<Stream>> FStreams;  // one deflate state per compressor
  std::vector<std::thread> FCompressors;
};

}  // namespace lw
