#pragma once
// The architecture text of a RISC-V attributes section (".riscv.attributes", section type 0x70000003).
#include <cstddef>
#include <cstdint>
#include <string>

namespace ryn {
namespace internal {

// Walks the section bytes: format version 'A', subsection length, vendor name, file attribute tag and size, then
// the attributes. Every read is bounded by the section bytes and by the subsection length; a field cut by either
// ends the walk. `arch` gets the last architecture text (tag 5) and `found` tells whether there was one. E_FAIL when
// the bytes do not start with 'A' or are shorter than 5.
std::int32_t riscv_arch_from_attributes(const std::uint8_t* data, std::size_t size, std::string& arch, bool& found);

}  // namespace internal
}  // namespace ryn
