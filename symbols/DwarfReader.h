#pragma once
// Decoding of DWARF 2-4 debugging information entries: abbreviation tables, unit headers, DIEs and attribute
// values in the 32-bit and 64-bit formats. No tree is built: callers walk units and DIEs with the operations here.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "symbols/DwarfImage.h"

namespace ryn {
namespace internal {

class Dwarf2DebugData;

// Bounded reads in the image byte order. Every read past `end` sets `ok` false and yields 0; 4- and 8-byte
// fields read with the relocating forms are replaced by the debug relocation recorded at their file position.
struct DwarfByteReader {
  const std::uint8_t* p = nullptr;
  const std::uint8_t* end = nullptr;
  std::uint64_t file_pos = 0;  // file position of *p
  bool swap = false;
  DwarfImage* image = nullptr;  // null: no relocation
  bool ok = true;

  DwarfByteReader() = default;
  DwarfByteReader(const std::uint8_t* at, const std::uint8_t* limit, std::uint64_t position, bool big,
                  DwarfImage* img)
      : p(at), end(limit), file_pos(position), swap(big), image(img) {}

  std::uint64_t left() const { return p < end ? static_cast<std::uint64_t>(end - p) : 0; }
  bool skip(std::uint64_t n);
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();   // not relocated
  std::uint32_t u32r();  // relocated
  std::uint64_t u64r();  // relocated
  std::uint64_t sized(unsigned size);  // 2, 4 (relocated) or 8 (relocated) bytes; other sizes give 0, read nothing
  std::uint32_t uleb32();
  std::uint64_t uleb();
  std::int64_t sleb();
  std::int64_t sleb32();
  // A NUL-terminated text inside the bounds; null (and `ok` false) when no terminator lies before `end`.
  const char* str();
};

std::uint64_t dwarf_raw(const std::uint8_t* p, unsigned n, bool swap);

// One abbreviation declaration. All attribute specifications are kept; only a decoded DIE keeps at most 24. The
// specifications of every declaration of an image lie in one array of the debug data (`first_spec`, `spec_count`),
// so loading a table allocates nothing per declaration.
class Abbreviation {
 public:
  struct AttrPair {
    std::uint32_t name;
    std::uint32_t form;
  };
  std::uint64_t key = ~0ull;
  std::uint32_t tag = 0;
  std::uint8_t has_children = 0;
  std::uint32_t first_spec = 0;
  std::uint32_t spec_count = 0;
};

struct UnitHeader {
  std::uint64_t offset = 0;  // combined offset space
  std::uint64_t size = 0;    // length field included
  std::uint16_t version = 2;
  std::uint64_t abbrev_offset = 0;
  std::uint8_t address_size = 4;
  std::uint8_t is64 = 0;
  std::uint64_t type_signature = 0;
  std::uint64_t type_offset = 0;  // combined offset of the type DIE (type units)
};

struct DieEntry;

// Only the first `attr_count` slots of a DieEntry are filled; the others are left uninitialised on purpose
// (a DIE record is made for every DIE read).
struct DieAttr {
  const DieEntry* die;
  std::uint32_t name;
  std::uint32_t form;
  const std::uint8_t* value;
  const std::uint8_t* end;  // end of the section holding the value
  std::uint64_t file_pos;
};

constexpr int kMaxDieAttrs = 24;

struct DieEntry {
  Dwarf2DebugData* data = nullptr;
  std::uint64_t offset = 0;
  std::uint32_t tag = 0;
  std::uint8_t has_children = 0;
  int attr_count = 0;
  DieAttr attrs[kMaxDieAttrs];
  std::uint8_t qualified_mark = 0;
  const DieEntry* link = nullptr;  // entry named by DW_AT_abstract_origin or DW_AT_specification; not owned
  const UnitHeader* unit = nullptr;

  DieEntry() {}
  DieEntry(const DieEntry& other) { *this = other; }
  DieEntry& operator=(const DieEntry& other);
};

const DieAttr* find_attr(const DieEntry* die, std::uint32_t name);
bool has_attr(const DieEntry* die, std::uint32_t name);
std::uint64_t form_size(std::uint32_t form, const std::uint8_t* value, const std::uint8_t* end,
                        std::uint64_t file_pos, bool is64, unsigned address_size, unsigned version,
                        DwarfImage* image, bool swap, int depth = 0);

std::uint64_t attr_constant(const DieAttr* a);
std::uint64_t attr_address(const DieAttr* a);
const std::uint8_t* attr_block(const DieAttr* a, std::uint64_t* length, std::uint64_t* file_pos);
std::uint64_t attr_reference(const DieAttr* a, std::uint64_t unit_offset);
std::uint64_t attr_offset(const DieAttr* a);
const char* attr_string(const DieAttr* a);
bool attr_flag(const DieAttr* a);
std::uint64_t attr_value(const DieAttr* a);
std::uint64_t eval_expression(const std::uint8_t* bytes, std::uint64_t file_pos, std::uint64_t length,
                              unsigned address_size, DwarfImage* image, bool swap);

struct ARangeEntry {
  std::uint64_t first_die;
  std::uint64_t set_offset;
};

struct AddressRange {
  std::uint64_t start;
  std::uint64_t length;
};

class Dwarf2DebugData {
 public:
  enum SectionId { kInfo, kTypes, kAbbrev, kStr, kAranges, kRanges, kSectionCount };

  Dwarf2DebugData(DwarfImage* image, std::uint32_t debug_unit);
  ~Dwarf2DebugData();
  Dwarf2DebugData(const Dwarf2DebugData&) = delete;
  Dwarf2DebugData& operator=(const Dwarf2DebugData&) = delete;

  const Abbreviation* find_abbreviation(std::int32_t table_offset, std::int32_t code) const;
  bool read_unit_header(std::uint64_t& offset, UnitHeader& out) const;
  bool read_type_unit_header(std::uint64_t& offset, UnitHeader& out) const;
  // `abbreviation`, when given, receives the declaration the DIE was decoded with.
  bool read_die(const UnitHeader* unit, std::uint64_t& offset, DieEntry& out,
                const Abbreviation** abbreviation = nullptr);

  bool unit_aranges(std::uint64_t first_die, std::vector<AddressRange>& out) const;
  bool range_list(std::uint64_t offset, std::uint64_t base, const UnitHeader* unit, std::uint64_t& low,
                  std::uint64_t& high, std::vector<std::pair<std::uint64_t, std::uint64_t>>& out) const;

  const DwarfSection& section(SectionId id) const { return m_Sections[id]; }
  std::uint64_t info_size() const { return m_Sections[kInfo].size(); }
  std::uint64_t types_base() const { return m_TypesBase; }
  std::uint64_t combined_end() const { return m_TypesBase + m_Sections[kTypes].size(); }
  DwarfImage* image() const { return m_Image; }
  bool swap() const { return m_Swap; }
  std::uint16_t machine() const { return m_Machine; }
  std::uint32_t debug_unit() const { return m_Unit; }
  DwarfImage* reloc_image() const { return m_Relocating ? m_Image : nullptr; }
  std::map<std::uint64_t, std::uint64_t>& type_signatures() { return m_TypeSignatures; }
  const std::map<std::uint64_t, std::uint64_t>& type_signatures() const { return m_TypeSignatures; }
  std::size_t abbreviation_count() const { return m_Abbrevs.size(); }
  const Abbreviation& abbreviation(std::uint32_t index) const { return m_Abbrevs[index]; }
  std::uint32_t abbreviation_index(const Abbreviation* a) const {
    return static_cast<std::uint32_t>(a - m_Abbrevs.data());
  }
  const Abbreviation::AttrPair* attribute_specs(const Abbreviation& a) const {
    return m_AbbrevSpecs.data() + a.first_spec;
  }
  const std::vector<ARangeEntry>& aranges_index() const { return m_Aranges; }

  // Maps a combined offset to the bytes and file position behind it; false outside both sections.
  bool locate(std::uint64_t offset, const std::uint8_t*& p, const std::uint8_t*& end, std::uint64_t& pos) const;

 private:
  void load_abbreviations();
  void load_aranges();
  bool read_header(std::uint64_t& offset, UnitHeader& out, bool type_unit) const;

  DwarfImage* m_Image;
  std::uint32_t m_Unit;
  bool m_Swap;
  bool m_Relocating;
  DwarfSection m_Sections[kSectionCount];
  std::uint64_t m_TypesBase = 0;
  std::vector<Abbreviation> m_Abbrevs;
  std::vector<Abbreviation::AttrPair> m_AbbrevSpecs;
  std::vector<ARangeEntry> m_Aranges;
  std::uint16_t m_Machine;
  std::map<std::uint64_t, std::uint64_t> m_TypeSignatures;
};

// DWARF constants used by the readers.
namespace dw {
enum Form : std::uint32_t {
  addr = 0x01, block2 = 0x03, block4 = 0x04, data2 = 0x05, data4 = 0x06, data8 = 0x07, string = 0x08,
  block = 0x09, block1 = 0x0A, data1 = 0x0B, flag = 0x0C, sdata = 0x0D, strp = 0x0E, udata = 0x0F,
  ref_addr = 0x10, ref1 = 0x11, ref2 = 0x12, ref4 = 0x13, ref8 = 0x14, ref_udata = 0x15, indirect = 0x16,
  sec_offset = 0x17, exprloc = 0x18, flag_present = 0x19, ref_sig8 = 0x20
};
enum Attr : std::uint32_t {
  AT_sibling = 0x01, AT_location = 0x02, AT_name = 0x03, AT_byte_size = 0x0B, AT_bit_offset = 0x0C,
  AT_bit_size = 0x0D, AT_ordering = 0x09, AT_stmt_list = 0x10, AT_low_pc = 0x11, AT_high_pc = 0x12,
  AT_language = 0x13, AT_comp_dir = 0x1B, AT_const_value = 0x1C, AT_inline = 0x20, AT_producer = 0x25,
  AT_lower_bound = 0x22, AT_upper_bound = 0x2F, AT_abstract_origin = 0x31, AT_address_class = 0x33,
  AT_artificial = 0x34, AT_calling_convention = 0x36, AT_count = 0x37, AT_data_member_location = 0x38,
  AT_decl_file = 0x3A, AT_declaration = 0x3C, AT_encoding = 0x3E, AT_external = 0x3F, AT_segment = 0x46,
  AT_specification = 0x47, AT_type = 0x49, AT_virtuality = 0x4C, AT_entry_pc = 0x52, AT_extension = 0x54,
  AT_ranges = 0x55, AT_MIPS_linkage_name = 0x2007, AT_linkage_name = 0x6E
};
}  // namespace dw

}  // namespace internal
}  // namespace ryn
