/*
 * Gathers streamed text into fixed-size blocks and writes them to a file on a writer thread
 * started by open. The put area always points into m_Filling; when it fills, or on sync or close,
 * handOver queues that block on m_Full under m_Mutex and takes another, reusing one from m_Empty
 * or making a new one while fewer than m_MaxBlocks exist, and otherwise waiting on m_Freed.
 * writeBlocks takes the blocks in queue order, writes them with the lock released, and puts each
 * back on m_Empty. After one failed write, later blocks are skipped, and overflow and xsputn then
 * stop accepting text. close hands over the last block, sets m_Stopping, joins the writer and
 * closes the file.
 */
#include "pipeline/BackgroundFileBuffer.h"

#include <emmintrin.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zelkor {
namespace {

// Copies a piece into a block with stores that go around the cache: the block is read next by the writer thread on
// another core, and the decoder's events and the next rows stay cached instead of being pushed out by it.
void copyToBlock(char* to, const char* from, std::size_t size) {
  // Pieces under this size are copied with memcpy, so the streaming path runs only when there are
  // enough bytes to fill whole 64-byte chunks after the alignment head.
  constexpr std::size_t kStreamed = 1024;
  if (size < kStreamed) {
    std::memcpy(to, from, size);
    return;
  }
  // _mm_stream_si128 needs a 16-byte aligned destination, so the first few bytes are copied with
  // memcpy until `to` is aligned; for example, an address ending in 7 mod 16 gives a head of (16 -
  // 7) % 16 = 9 bytes, and an already aligned address gives 0. Only the loads may be unaligned.
  const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16;
  std::memcpy(to, from, head);
  to += head;
  from += head;
  size -= head;
  // Each pass moves 64 bytes as four 16-byte unaligned loads followed by four non-temporal stores.
  for (; size >= 64; size -= 64, to += 64, from += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
  }
  // The tail, under 64 bytes after the loop, goes through ordinary memcpy.
  std::memcpy(to, from, size);
}

}  // namespace

// A block size of at least 1 keeps the put area non-empty, and at least two blocks let the caller
// fill one block while the writer writes the other.
BackgroundFileBuffer::BackgroundFileBuffer(std::size_t blockSize, std::size_t blocks)
    : m_BlockSize(std::max<std::size_t>(blockSize, 1)), m_MaxBlocks(std::max<std::size_t>(blocks, 2)) {}

BackgroundFileBuffer::~BackgroundFileBuffer() { close(); }

bool BackgroundFileBuffer::open(const std::string& path) {
  // A second open on an open buffer is refused rather than replacing the file and writer.
  if (isOpen()) return false;
  m_File = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (m_File < 0) return false;
  // Flags left over from an earlier open and close are reset before the new writer can see them.
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Failed = false;
  m_Stopping = false;
  // The first block is taken before the writer starts, so the put area is ready as soon as open
  // returns.
  takeEmptyBlock(lock);
  lock.unlock();
  m_Writer = std::thread([this] { writeBlocks(); });
  return true;
}

bool BackgroundFileBuffer::close() {
  if (!isOpen()) return true;
  // The partly filled block is queued first, so that the writer writes it before it sees
  // m_Stopping.
  handOver();
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopping = true;
  }
  m_Filled.notify_one();
  // The join returns only after every queued block has been written, because writeBlocks leaves
  // its loop only when m_Full is empty.
  m_Writer.join();
  const bool closed = ::close(m_File) == 0;
  m_File = -1;
  // The block taken by the last hand-over is kept with the others for a later open.
  m_Empty.push_back(std::move(m_Filling));
  // With an empty put area, writes after close reach overflow or xsputn, which see the closed file
  // and stop.
  setp(nullptr, nullptr);
  return closed && !m_Failed;
}

BackgroundFileBuffer::int_type BackgroundFileBuffer::overflow(int_type c) {
  // overflow is reached when the put area is full; the block is handed over first, so the
  // character goes into a fresh block.
  if (!isOpen() || !handOver()) return traits_type::eof();
  // An EOF argument only forces the hand-over, and not_eof reports success without storing
  // anything.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize BackgroundFileBuffer::xsputn(const char* text, std::streamsize size) {
  std::streamsize done = 0;
  while (done < size) {
    // The loop stops early when the file is closed or a write has failed, and the returned count
    // then tells the stream how much was taken.
    if (pptr() == epptr() && (!isOpen() || !handOver())) break;
    // A piece larger than the free space is split, so each block fills to exactly m_BlockSize
    // before it is handed over.
    const std::streamsize part = std::min<std::streamsize>(size - done, epptr() - pptr());
    copyToBlock(pptr(), text + done, static_cast<std::size_t>(part));
    pbump(static_cast<int>(part));
    done += part;
  }
  return done;
}

int BackgroundFileBuffer::sync() {
  if (!isOpen()) return 0;
  handOver();
  std::unique_lock<std::mutex> lock(m_Mutex);
  // m_Writing covers the block the writer has already popped but not yet written, so an empty
  // m_Full alone would not mean the data is on disk.
  m_Freed.wait(lock, [this] { return m_Full.empty() && !m_Writing; });
  return m_Failed ? -1 : 0;
}

bool BackgroundFileBuffer::handOver() {
  // The byte count must be read before the lock is taken and before takeEmptyBlock resets the put
  // area.
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  std::unique_lock<std::mutex> lock(m_Mutex);
  // An empty block is not queued, but the failure state is still reported.
  if (size > 0) {
    _mm_sfence();  // the streamed stores reach memory before the writer may read the block
    m_Filling.size = size;
    m_Full.push_back(std::move(m_Filling));
    m_Filled.notify_one();
    // This call may block the caller while all m_MaxBlocks blocks are queued or being written.
    takeEmptyBlock(lock);
  }
  return !m_Failed;
}

void BackgroundFileBuffer::takeEmptyBlock(std::unique_lock<std::mutex>& lock) {
  // The wait ends when a written block comes back or when the count of blocks made is still under
  // the limit.
  m_Freed.wait(lock, [this] { return !m_Empty.empty() || m_Blocks < m_MaxBlocks; });
  if (!m_Empty.empty()) {
    m_Filling = std::move(m_Empty.back());
    m_Empty.pop_back();
  } else {
    m_Filling.data.reset(new char[m_BlockSize]);
    ++m_Blocks;
  }
  m_Filling.size = 0;
  // The whole block becomes the put area again, so any old contents of a reused block are
  // overwritten.
  setp(m_Filling.data.get(), m_Filling.data.get() + m_BlockSize);
}

void BackgroundFileBuffer::writeBlocks() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    m_Filled.wait(lock, [this] { return !m_Full.empty() || m_Stopping; });
    // The writer exits only when there is nothing left to write, even if m_Stopping is already
    // set.
    if (m_Full.empty()) return;
    Block block = std::move(m_Full.front());
    m_Full.pop_front();
    m_Writing = true;
    const bool skip = m_Failed;  // after a failed write the rest is dropped: the file is lost anyway
    // The lock is released during the system call, so the caller can keep handing over and taking
    // blocks while the disk write runs.
    lock.unlock();
    const bool written = skip || writeAll(block.data.get(), block.size);
    lock.lock();
    if (!written) m_Failed = true;
    m_Writing = false;
    m_Empty.push_back(std::move(block));
    // notify_all wakes both a caller waiting for a free block and one waiting in sync for the
    // queue to drain.
    m_Freed.notify_all();
  }
}

bool BackgroundFileBuffer::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(m_File, data, size);
    // A write interrupted by a signal before any byte is written is retried.
    if (written < 0 && errno == EINTR) continue;
    // A zero return is treated as a failure, so a write that makes no progress cannot loop
    // forever.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace zelkor
