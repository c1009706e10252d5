#pragma once
// What the DWARF readers need of an ELF image: the raw bytes of a section with its file offset, the debug
// relocation recorded at a file position, and a few facts of the header. The ELF reader provides one adapter; tests
// and the fuzz target build images from plain byte spans.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ryn {
namespace internal {

// One section's contents as read from the image. An empty (missing) section has `present` false and no bytes.
// The bytes are either a view of the image's own bytes (the image stays open while the section is used) or, where
// the image holds none, a copy in `bytes`.
struct DwarfSection {
  std::vector<std::uint8_t> bytes;
  const std::uint8_t* view = nullptr;
  std::uint64_t view_size = 0;
  std::uint64_t file_offset = 0;
  bool present = false;

  const std::uint8_t* data() const {
    if (view != nullptr) return view;
    return bytes.empty() ? nullptr : bytes.data();
  }
  std::uint64_t size() const { return view != nullptr ? view_size : bytes.size(); }
};

class DwarfImage {
 public:
  virtual ~DwarfImage() = default;
  // Reads a whole section by name; false (and `out` empty) when it is missing or cannot be read.
  virtual bool read_section(const char* name, DwarfSection& out) = 0;
  // The relocated value of the 4- or 8-byte field at a file position, when a debug relocation patches it.
  virtual bool debug_relocation(std::uint64_t file_position, std::uint64_t& value) = 0;
  // Whether any debug relocation exists at all (lets executables skip the per-field lookup).
  virtual bool has_debug_relocations() = 0;
  virtual bool big_endian() const = 0;
  virtual bool elf64() const = 0;
  virtual std::uint16_t machine() const = 0;
  // Whether an address (in bytes) lies in an executable address range made from a real section or segment.
  virtual bool is_code_address(std::uint64_t address) const = 0;
  // A stored copy of a text that lives as long as the image.
  virtual const char* intern(const char* text) = 0;
  // The demangled display form of a linkage name; false when it is not a mangled name.
  virtual bool demangle(const char* name, std::string& out) = 0;
  // The image's stream lock: held while tables that are built after loading are built.
  virtual std::recursive_mutex& stream_mutex() = 0;
};

// An image made from named byte spans; used for tests, the fuzz target, and anything that has sections without
// an ELF file around them.
class DwarfMemoryImage : public DwarfImage {
 public:
  struct Section {
    std::vector<std::uint8_t> bytes;
    std::uint64_t file_offset = 0;
  };
  std::map<std::string, Section> sections;
  std::map<std::uint64_t, std::uint64_t> relocations;  // file position -> value
  std::vector<std::pair<std::uint64_t, std::uint64_t>> code_ranges;  // [start, end) in bytes
  bool swap = false;
  bool is64 = false;
  std::uint16_t e_machine = 62;

  bool read_section(const char* name, DwarfSection& out) override;
  bool debug_relocation(std::uint64_t file_position, std::uint64_t& value) override;
  bool has_debug_relocations() override { return !relocations.empty(); }
  bool big_endian() const override { return swap; }
  bool elf64() const override { return is64; }
  std::uint16_t machine() const override { return e_machine; }
  bool is_code_address(std::uint64_t address) const override;
  const char* intern(const char* text) override;
  bool demangle(const char* name, std::string& out) override;
  std::recursive_mutex& stream_mutex() override { return m_Mutex; }

 private:
  std::set<std::string> m_Strings;
  std::recursive_mutex m_Mutex;
};

}  // namespace internal
}  // namespace ryn
