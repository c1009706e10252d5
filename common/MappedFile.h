#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexaov {

// A file mapped into memory whole and read-only: its bytes are read where they lie in the page cache, with no copy
// out of it. The mapping outlives the descriptor it was made from.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { unmap(); }

  // Maps the regular file at `path`; false, with nothing mapped, for a file that cannot be opened, is not a regular
  // file or is empty, or where the mapping fails.
  bool map(const std::string& path);
  // Maps the first `size` (more than 0) bytes of the open file `fd`; false, with nothing mapped, where that fails.
  bool map(int fd, std::size_t size);
  void unmap();

  const std::uint8_t* bytes() const { return m_Bytes; }
  std::size_t size() const { return m_Size; }

 private:
  const std::uint8_t* m_Bytes = nullptr;
  std::size_t m_Size = 0;
};

}  // namespace vexaov
