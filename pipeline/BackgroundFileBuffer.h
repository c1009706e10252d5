#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace zelkor {

// A stream buffer that writes a file on a thread of its own. Text is gathered in blocks; a full block goes to the
// writer thread while the caller fills the next, so the kernel's copy of the rows overlaps the work that makes
// them. At most `blocks` blocks exist at once: a caller that runs ahead of the disk waits for a written one, and
// memory does not grow with the file.
class BackgroundFileBuffer : public std::streambuf {
 public:
  explicit BackgroundFileBuffer(std::size_t blockSize = 1 << 20, std::size_t blocks = 4);
  ~BackgroundFileBuffer() override;
  BackgroundFileBuffer(const BackgroundFileBuffer&) = delete;
  BackgroundFileBuffer& operator=(const BackgroundFileBuffer&) = delete;

  // Creates or truncates the file and starts the writer; false (errno set) when the file cannot be opened.
  bool open(const std::string& path);
  bool isOpen() const { return m_File >= 0; }
  // Writes what is gathered, stops the writer and closes the file; false when any write or the close failed.
  bool close();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  // Hands over what is gathered and waits until the writer has written all of it; -1 after a failed write.
  int sync() override;

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
  };

  // Hands the block being filled to the writer (when it holds anything) and takes an empty one to fill.
  bool handOver();
  void takeEmptyBlock(std::unique_lock<std::mutex>& lock);
  void writeBlocks();
  bool writeAll(const char* data, std::size_t size);

  const std::size_t m_BlockSize;
  const std::size_t m_MaxBlocks;
  int m_File = -1;
  Block m_Filling;  // the block the put area points into

  std::mutex m_Mutex;
  std::condition_variable m_Filled;  // a block to write, or the end
  std::condition_variable m_Freed;   // a written block, or the writer idle
  std::deque<Block> m_Full;
  std::vector<Block> m_Empty;
  std::size_t m_Blocks = 0;  // blocks made so far
  bool m_Writing = false;    // the writer holds a block
  bool m_Stopping = false;
  bool m_Failed = false;
  std::thread m_Writer;
};

}  // namespace zelkor
