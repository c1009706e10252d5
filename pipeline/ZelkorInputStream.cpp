/*
 * Two byte sources share one reading interface: a file read through an ifstream, and a caller's
 * memory block read by advancing a position. Each read records how many bytes actually arrived,
 * which callers then get from lastReadCount.
 */
#include "pipeline/ZelkorInputStream.h"

#include <cstring>

namespace zelkor {

ZelkorFileInputStream::ZelkorFileInputStream(const std::string& path, const std::string& displayName)
    : m_File(path, std::ios::in | std::ios::binary), m_Name(displayName) {}

std::uint64_t ZelkorFileInputStream::size() {
  // The read position is put back afterwards, so asking for the size partway through a run neither
  // skips nor repeats bytes; a failed tellg (negative) gives a size of 0.
  const auto position = m_File.tellg();
  m_File.seekg(0, std::ios::end);
  const auto end = m_File.tellg();
  m_File.seekg(position);
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

void ZelkorFileInputStream::read(std::uint8_t* buffer, std::uint32_t length) {
  m_File.read(reinterpret_cast<char*>(buffer), length);
  m_LastCount = static_cast<std::uint32_t>(m_File.gcount());
}

void ZelkorBufferInputStream::read(std::uint8_t* buffer, std::uint32_t length) {
  std::uint64_t count = 0;
  // Past the end the count stays 0; e.g. with 10 bytes left and a length of 128, only 10 bytes are
  // copied.
  if (m_Position < m_Length) count = std::min<std::uint64_t>(length, m_Length - m_Position);
  if (count) std::memcpy(buffer, m_Data + m_Position, count);
  m_Position += count;
  m_LastCount = static_cast<std::uint32_t>(count);
}

}  // namespace zelkor
