/*
 * Maps a file read-only into memory: the path overload checks the file and passes its descriptor
 * and size to the descriptor overload, which first drops any earlier mapping.
 */
#include "common/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexaov {

bool MappedFile::map(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // The checks run in order and stop at the first failure; the descriptor is closed either way,
  // since the mapping does not need it.
  const bool mapped = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                      map(fd, static_cast<std::size_t>(info.st_size));
  ::close(fd);
  return mapped;
}

bool MappedFile::map(int fd, std::size_t size) {
  // Dropping the old mapping first means a failed call leaves nothing mapped.
  unmap();
  if (size == 0) return false;
  void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (bytes == MAP_FAILED) return false;
  m_Bytes = static_cast<const std::uint8_t*>(bytes);
  m_Size = size;
  return true;
}

void MappedFile::unmap() {
  if (m_Bytes) ::munmap(const_cast<std::uint8_t*>(m_Bytes), m_Size);
  m_Bytes = nullptr;
  m_Size = 0;
}

}  // namespace vexaov
