/*
 * Decodes DWARF debugging entries straight from the image's section bytes, without building a
 * tree. DwarfByteReader performs bounds-checked big- or little-endian reads and, when it is given
 * an image, replaces 4- and 8-byte fields with the debug relocation recorded at their file
 * position. Dwarf2DebugData reads its sections, abbreviations and address-range index when it is
 * constructed. Callers then read a unit header, which moves an offset to the unit's first DIE, and
 * call read_die repeatedly with that header, each call moving the offset past one DIE. A DieEntry
 * points into the section bytes, and the free attr_* functions turn one attribute into a constant,
 * address, block, reference or string using the unit the DIE points to.
 */
#include "symbols/DwarfReader.h"

#include <algorithm>
#include <cstring>

namespace ryn {
namespace internal {

// Builds an n-byte unsigned value. With swap the first byte is most significant, otherwise the
// last byte is: bytes 01 02 give 0x0102 with swap and 0x0201 without. The caller must ensure n
// bytes are readable and that n is at most 8.
std::uint64_t dwarf_raw(const std::uint8_t* p, unsigned n, bool swap) {
  std::uint64_t v = 0;
  if (swap) {
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
  } else {
    for (unsigned i = n; i > 0; --i) v = (v << 8) | p[i - 1];
  }
  return v;
}

// On overrun the reader moves to end and adds only the bytes actually present to file_pos, so
// file_pos keeps matching p; ok then stays false for the rest of the reader's use.
bool DwarfByteReader::skip(std::uint64_t n) {
  if (n > left()) {
    ok = false;
    file_pos += left();
    p = end;
    return false;
  }
  p += n;
  file_pos += n;
  return true;
}

std::uint8_t DwarfByteReader::u8() {
  // A short read clears ok and yields 0 without moving p or file_pos.
  if (left() < 1) return ok = false, 0;
  ++file_pos;
  return *p++;
}

std::uint16_t DwarfByteReader::u16() {
  // With too few bytes, skip clears ok and drains the reader, so every later read also fails.
  if (left() < 2) return skip(2), 0;
  std::uint16_t v = static_cast<std::uint16_t>(dwarf_raw(p, 2, swap));
  skip(2);
  return v;
}

std::uint32_t DwarfByteReader::u32() {
  if (left() < 4) return skip(4), 0;
  std::uint32_t v = static_cast<std::uint32_t>(dwarf_raw(p, 4, swap));
  skip(4);
  return v;
}

std::uint32_t DwarfByteReader::u32r() {
  if (left() < 4) return skip(4), 0;
  std::uint64_t v = dwarf_raw(p, 4, swap);
  std::uint64_t r;
  // file_pos is still the field's own position here, before skip, so the relocation is looked up
  // for this exact field; a recorded value replaces the raw bytes.
  if (image != nullptr && image->debug_relocation(file_pos, r)) v = r;
  skip(4);
  return static_cast<std::uint32_t>(v);
}

std::uint64_t DwarfByteReader::u64r() {
  if (left() < 8) return skip(8), 0;
  std::uint64_t v = dwarf_raw(p, 8, swap);
  std::uint64_t r;
  if (image != nullptr && image->debug_relocation(file_pos, r)) v = r;
  skip(8);
  return v;
}

// Other sizes, including 1, yield 0, consume nothing and leave ok unchanged.
std::uint64_t DwarfByteReader::sized(unsigned size) {
  switch (size) {
    case 2: return u16();
    case 4: return u32r();
    case 8: return u64r();
    default: return 0;
  }
}

std::uint32_t DwarfByteReader::uleb32() {
  std::uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    if (left() < 1) return ok = false, v;
    std::uint8_t b = u8();
    // The fifth byte may supply only the top 4 bits. A byte of 16 or more would overflow 32 bits,
    // so the result saturates: FF FF FF FF 0F decodes to 0xFFFFFFFF, and FF FF FF FF 10 gives the
    // same value by saturation.
    if (i == 4) {
      if (b >= 16) return 0xFFFFFFFFu;
      return v | (static_cast<std::uint32_t>(b & 0x0F) << 28);
    }
    v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) break;
  }
  return v;
}

std::uint64_t DwarfByteReader::uleb() {
  std::uint64_t v = 0;
  unsigned shift = 0;
  while (true) {
    if (left() < 1) return ok = false, v;
    std::uint8_t b = u8();
    // Groups beyond 64 bits are still consumed but dropped, so an over-long encoding keeps the
    // reader aligned with the data while the value keeps its low 64 bits.
    if (shift < 64) v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    shift += 7;
    if ((b & 0x80) == 0) break;
  }
  return v;
}

std::int64_t DwarfByteReader::sleb() {
  std::uint64_t v = 0;
  unsigned shift = 0;
  std::uint8_t b = 0;
  while (true) {
    if (left() < 1) return ok = false, static_cast<std::int64_t>(v);
    b = u8();
    if (shift < 64) v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    shift += 7;
    if ((b & 0x80) == 0) break;
  }
  // Sign extension sets every bit above the consumed groups when bit 6 of the last byte is set:
  // the single byte 0x7F leaves shift at 7 and gives -1.
  if (shift < 64 && (b & 0x40)) v |= ~0ull << shift;
  return static_cast<std::int64_t>(v);
}

std::int64_t DwarfByteReader::sleb32() {
  std::uint32_t v = 0;
  unsigned shift = 0;
  std::uint8_t b = 0;
  for (int i = 0; i < 5; ++i) {
    if (left() < 1) return ok = false, static_cast<std::int32_t>(v);
    b = u8();
    if (i == 4) {
      // An overflowing fifth byte saturates to the largest positive 32-bit value. Every result
      // passes through int32, so negative values come out sign-extended to 64 bits.
      if (b >= 16) return 0x7FFFFFFF;
      v |= static_cast<std::uint32_t>(b & 0x0F) << 28;
      return static_cast<std::int32_t>(v);
    }
    v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    shift += 7;
    if ((b & 0x80) == 0) break;
  }
  if (shift < 32 && (b & 0x40)) v |= ~0u << shift;
  return static_cast<std::int32_t>(v);
}

const char* DwarfByteReader::str() {
  std::uint64_t n = left();
  if (n == 0) return ok = false, nullptr;
  // The result points into the section bytes and is not a copy; afterwards p sits just past the
  // terminator. Without a terminator the reader is drained.
  const void* z = std::memchr(p, 0, n);
  if (z == nullptr) {
    skip(n);
    ok = false;
    return nullptr;
  }
  const char* s = reinterpret_cast<const char*>(p);
  skip(static_cast<const std::uint8_t*>(z) - p + 1);
  return s;
}

// Only the filled attribute slots are copied. Each copied attribute's die is pointed back at this
// entry, so attribute readers use this entry's unit and data rather than those of the source. link
// is copied as a plain pointer.
DieEntry& DieEntry::operator=(const DieEntry& other) {
  if (this == &other) return *this;
  data = other.data;
  offset = other.offset;
  tag = other.tag;
  has_children = other.has_children;
  attr_count = other.attr_count;
  for (int i = 0; i < attr_count; ++i) {
    attrs[i] = other.attrs[i];
    attrs[i].die = this;
  }
  qualified_mark = other.qualified_mark;
  link = other.link;
  unit = other.unit;
  return *this;
}

// ---------------------------------------------------------------------------------------------------------------

Dwarf2DebugData::Dwarf2DebugData(DwarfImage* image, std::uint32_t debug_unit)
    : m_Image(image),
      m_Unit(debug_unit == 0 ? 1 : debug_unit),
      m_Swap(image != nullptr && image->big_endian()),
      m_Relocating(image != nullptr && image->has_debug_relocations()),
      m_Machine(image != nullptr ? image->machine() : 0) {
  // The order must match SectionId, because m_Sections is indexed by those enumerators.
  static const char* const names[kSectionCount] = {".debug_info", ".debug_types", ".debug_abbrev",
                                                   ".debug_str", ".debug_aranges", ".debug_ranges"};
  if (image != nullptr) {
    for (int i = 0; i < kSectionCount; ++i) image->read_section(names[i], m_Sections[i]);
    // Relocations may have been loaded by the section reads.
    m_Relocating = image->has_debug_relocations();
  }
  // .debug_types is placed directly after .debug_info in one combined offset space. With 0x1000
  // bytes of info, types offset 0x20 becomes combined offset 0x1020.
  m_TypesBase = m_Sections[kInfo].size();
  // The abbreviations must be loaded before any DIE is read, because read_die finds each
  // declaration by table offset and code.
  load_abbreviations();
  load_aranges();
}

Dwarf2DebugData::~Dwarf2DebugData() = default;

void Dwarf2DebugData::load_abbreviations() {
  const DwarfSection& s = m_Sections[kAbbrev];
  if (s.size() == 0) return;
  DwarfByteReader r(s.data(), s.data() + s.size(), s.file_offset, m_Swap, nullptr);
  // table is the offset, within .debug_abbrev, of the table now being read; the first table starts
  // at 0.
  std::uint64_t table = 0;
  while (r.left() > 0 && r.ok) {
    std::uint32_t code = r.uleb32();
    if (!r.ok) break;
    // A zero code ends a table, and the next table starts at the following byte, whose offset
    // becomes the new table part of the key.
    if (code == 0) {
      table = static_cast<std::uint64_t>(r.p - s.data());
      continue;
    }
    Abbreviation a;
    // The table offset goes in the high 32 bits and the code in the low 32, so one sorted vector
    // serves every table: code 5 of the table at 0x40 gets key 0x0000004000000005.
    a.key = (table << 32) | code;
    a.tag = r.uleb32();
    a.has_children = r.u8() != 0;
    a.first_spec = static_cast<std::uint32_t>(m_AbbrevSpecs.size());
    while (r.ok && r.left() > 0) {
      std::uint32_t name = r.uleb32();
      std::uint32_t form = r.uleb32();
      if (!r.ok) break;
      // A 0/0 pair ends this declaration's specifications; the specs pushed before it form the
      // slice given by first_spec and spec_count.
      if (name == 0 && form == 0) break;
      m_AbbrevSpecs.push_back({name, form});
    }
    a.spec_count = static_cast<std::uint32_t>(m_AbbrevSpecs.size()) - a.first_spec;
    m_Abbrevs.push_back(a);
  }
  // A stable sort keeps file order among equal keys, so lower_bound in find_abbreviation returns
  // the first declaration of any duplicates.
  std::stable_sort(m_Abbrevs.begin(), m_Abbrevs.end(),
                   [](const Abbreviation& x, const Abbreviation& y) { return x.key < y.key; });
}

const Abbreviation* Dwarf2DebugData::find_abbreviation(std::int32_t table_offset, std::int32_t code) const {
  // Both arguments are reinterpreted as unsigned 32-bit values before packing, which matches the
  // keys built in load_abbreviations.
  std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(table_offset)) << 32) |
                      static_cast<std::uint32_t>(code);
  auto it = std::lower_bound(m_Abbrevs.begin(), m_Abbrevs.end(), key,
                             [](const Abbreviation& a, std::uint64_t k) { return a.key < k; });
  if (it == m_Abbrevs.end() || it->key != key) return nullptr;
  return &*it;
}

bool Dwarf2DebugData::locate(std::uint64_t offset, const std::uint8_t*& p, const std::uint8_t*& end,
                             std::uint64_t& pos) const {
  const DwarfSection* s;
  std::uint64_t local;
  if (offset < m_TypesBase) {
    s = &m_Sections[kInfo];
    local = offset;
  } else if (offset - m_TypesBase < m_Sections[kTypes].size()) {
    s = &m_Sections[kTypes];
    local = offset - m_TypesBase;
  } else {
    return false;
  }
  p = s->data() + local;
  end = s->data() + s->size();
  pos = s->file_offset + local;
  return true;
}

bool Dwarf2DebugData::read_header(std::uint64_t& offset, UnitHeader& out, bool type_unit) const {
  // Compilation units must start in the info part of the combined space, and type units must start
  // in the types part.
  if (type_unit ? (offset < m_TypesBase || offset >= combined_end()) : offset >= m_TypesBase) return false;
  const std::uint8_t* p;
  const std::uint8_t* end;
  std::uint64_t pos;
  if (!locate(offset, p, end, pos)) return false;
  DwarfByteReader r(p, end, pos, m_Swap, reloc_image());
  UnitHeader h;
  h.offset = offset;
  std::uint64_t length = r.u32r();
  unsigned osize = 4;
  // A 32-bit length of 0xFFFFFF00 or more selects the 64-bit format. Size then adds 12 for the
  // escape and the 8-byte length; otherwise it adds 4, so a length of 0x100 gives a size of 0x104.
  if (length >= 0xFFFFFF00u) {
    length = r.u64r();
    h.size = length + 12;
    h.is64 = 1;
    osize = 8;
  } else {
    h.size = length + 4;
  }
  h.version = r.u16();
  h.abbrev_offset = r.sized(osize);
  h.address_size = r.u8();
  if (type_unit) {
    if (r.left() < 8) return false;
    h.type_signature = dwarf_raw(r.p, 8, m_Swap);
    r.skip(8);
    // The type offset in the header is relative to the unit; adding the unit's offset makes it a
    // combined offset.
    h.type_offset = r.sized(osize) + offset;
  }
  // After any overrun, out and offset are left untouched.
  if (!r.ok) return false;
  out = h;
  // On success, offset moves past the header to the unit's first DIE.
  offset += static_cast<std::uint64_t>(r.p - p);
  return true;
}

bool Dwarf2DebugData::read_unit_header(std::uint64_t& offset, UnitHeader& out) const {
  return read_header(offset, out, false);
}

bool Dwarf2DebugData::read_type_unit_header(std::uint64_t& offset, UnitHeader& out) const {
  return read_header(offset, out, true);
}

bool Dwarf2DebugData::read_die(const UnitHeader* unit, std::uint64_t& offset, DieEntry& out,
                               const Abbreviation** abbreviation) {
  if (unit == nullptr) return false;
  const std::uint8_t* p;
  const std::uint8_t* end;
  std::uint64_t pos;
  if (!locate(offset, p, end, pos)) return false;
  const std::uint64_t start = offset;
  DwarfByteReader r(p, end, pos, m_Swap, nullptr);
  std::uint32_t code = r.uleb32();
  // The offset moves past the code even when the result is false, so a zero code (a null entry) is
  // stepped over.
  offset = start + static_cast<std::uint64_t>(r.p - p);
  if (!r.ok || code == 0) return false;
  const Abbreviation* a = find_abbreviation(static_cast<std::int32_t>(unit->abbrev_offset), code);
  if (a == nullptr) return false;
  if (abbreviation != nullptr) *abbreviation = a;
  out.data = this;
  out.offset = start;
  out.tag = a->tag;
  out.has_children = a->has_children;
  out.attr_count = 0;
  out.link = nullptr;
  out.unit = unit;
  DwarfImage* rel = reloc_image();
  const Abbreviation::AttrPair* const specs = m_AbbrevSpecs.data() + a->first_spec;
  for (std::uint32_t i = 0; i < a->spec_count; ++i) {
    const Abbreviation::AttrPair& spec = specs[i];
    if (r.p >= end) break;
    // Attributes beyond kMaxDieAttrs are skipped but not stored, so find_attr cannot see them.
    if (out.attr_count < kMaxDieAttrs) {
      DieAttr& at = out.attrs[out.attr_count++];
      at.die = &out;
      at.name = spec.name;
      at.form = spec.form;
      at.value = r.p;
      at.end = end;
      at.file_pos = r.file_pos;
      // For an indirect form the real form code is read from the data, and value then points just
      // past that code.
      if (spec.form == dw::indirect) {
        DwarfByteReader f(r.p, end, r.file_pos, m_Swap, nullptr);
        at.form = f.uleb32();
        at.value = f.p;
        at.file_pos = f.file_pos;
      }
    }
    // The byte count is taken from the declared form, so for an indirect attribute it includes the
    // leading form code.
    std::uint64_t n = form_size(spec.form, r.p, end, r.file_pos, unit->is64 != 0, unit->address_size,
                                unit->version, rel, m_Swap);
    r.skip(n);
  }
  // The offset ends past all attribute values, which is where the next DIE, or the first child,
  // begins.
  offset = start + static_cast<std::uint64_t>(r.p - p);
  return true;
}

// ---------------------------------------------------------------------------------------------------------------

std::uint64_t form_size(std::uint32_t form, const std::uint8_t* value, const std::uint8_t* end,
                        std::uint64_t file_pos, bool is64, unsigned address_size, unsigned version,
                        DwarfImage* image, bool swap, int depth) {
  // Counts the bytes a value occupies so it can be skipped. Fixed forms read nothing, and variable
  // forms decode their length prefix: block1 with first byte 3 gives 4.
  DwarfByteReader r(value, end, file_pos, swap, image);
  switch (form) {
    case dw::addr: return address_size;
    case dw::block2: return 2 + static_cast<std::uint64_t>(r.u16());
    case dw::block4: return 4 + static_cast<std::uint64_t>(r.u32r());
    case dw::data2: case dw::ref2: return 2;
    case dw::data4: case dw::ref4: return 4;
    case dw::data8: case dw::ref8: case dw::ref_sig8: return 8;
    case dw::string: {
      std::uint64_t n = r.left();
      const void* z = std::memchr(value, 0, n);
      // An unterminated string counts up to the section end.
      return z == nullptr ? n : static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(z) - value) + 1;
    }
    case dw::block: case dw::exprloc: {
      std::uint64_t len = r.uleb();
      // The result is the length plus the size of its ULEB prefix: a length of 200 needs 2 prefix
      // bytes, giving 202.
      return len + static_cast<std::uint64_t>(r.p - value);
    }
    case dw::block1: return 1 + static_cast<std::uint64_t>(r.u8());
    case dw::data1: case dw::flag: case dw::ref1: return 1;
    case dw::sdata: r.sleb(); return static_cast<std::uint64_t>(r.p - value);
    case dw::strp: case dw::sec_offset: return is64 ? 8 : 4;
    case dw::udata: case dw::ref_udata: r.uleb(); return static_cast<std::uint64_t>(r.p - value);
    // Before version 3 a ref_addr is address-sized; from version 3 it is offset-sized.
    case dw::ref_addr: return version < 3 ? address_size : (is64 ? 8 : 4);
    case dw::indirect: {
      std::uint64_t f = r.uleb();
      std::uint64_t n = static_cast<std::uint64_t>(r.p - value);
      // Nested indirection is cut off: another indirect code, a code above 32 bits or a depth over
      // 4 counts only the code bytes.
      if (f == dw::indirect || f > 0xFFFFFFFFu || depth > 4) return n;
      return n + form_size(static_cast<std::uint32_t>(f), r.p, end, r.file_pos, is64, address_size, version,
                           image, swap, depth + 1);
    }
    case dw::flag_present: return 0;
    default: return form;
  }
}

namespace {

// An attribute without a DIE or unit falls back to a default header: version 2, 4-byte addresses
// and the 32-bit format.
const UnitHeader& unit_of(const DieAttr* a) {
  static const UnitHeader fallback;
  return (a->die != nullptr && a->die->unit != nullptr) ? *a->die->unit : fallback;
}

// The reader starts at the value and is bounded by the section end, using the owning data's byte
// order and relocation when that data relocates.
DwarfByteReader value_reader(const DieAttr* a) {
  Dwarf2DebugData* d = a->die != nullptr ? a->die->data : nullptr;
  return DwarfByteReader(a->value, a->end, a->file_pos, d != nullptr && d->swap(),
                         d != nullptr ? d->reloc_image() : nullptr);
}

}  // namespace

// Forms that are not constants give 0. sdata and udata go through the 32-bit decoders, so sdata -1
// yields 0xFFFFFFFFFFFFFFFF and an oversized udata saturates to 0xFFFFFFFF.
std::uint64_t attr_constant(const DieAttr* a) {
  if (a == nullptr) return 0;
  DwarfByteReader r = value_reader(a);
  switch (a->form) {
    case dw::data1: return r.u8();
    case dw::data2: return r.u16();
    case dw::data4: return r.u32r();
    // data8 is read raw, without relocation; with fewer than 8 bytes left it gives 0.
    case dw::data8: return r.left() >= 8 ? dwarf_raw(r.p, 8, r.swap) : 0;
    case dw::sdata: return static_cast<std::uint64_t>(r.sleb32());
    case dw::udata: return r.uleb32();
    default: return 0;
  }
}

std::uint64_t attr_address(const DieAttr* a) {
  if (a == nullptr) return 0;
  const UnitHeader& u = unit_of(a);
  DwarfByteReader r = value_reader(a);
  // From version 3 a ref_addr's size depends on the format. Otherwise the unit's address size
  // decides, and an unsupported size gives 0.
  if (a->form == dw::ref_addr && u.version >= 3) return u.is64 ? r.u64r() : r.u32r();
  switch (u.address_size) {
    case 4: return r.u32r();
    case 8: return r.u64r();
    case 2: return r.u16();
    default: return 0;
  }
}

const std::uint8_t* attr_block(const DieAttr* a, std::uint64_t* length, std::uint64_t* file_pos) {
  if (a == nullptr) return nullptr;
  DwarfByteReader r = value_reader(a);
  std::uint64_t len;
  switch (a->form) {
    case dw::block1: len = r.u8(); break;
    case dw::block2: len = r.u16(); break;
    case dw::block4: len = r.u32r(); break;
    case dw::block: case dw::exprloc: len = r.uleb32(); break;
    // For forms that are not blocks, the raw value pointer is returned and length is left unset.
    default:
      if (file_pos != nullptr) *file_pos = a->file_pos;
      return a->value;
  }
  // A failed length read yields an empty block. The pointer and file position returned are just
  // after the length prefix.
  if (!r.ok) len = 0;
  if (len > r.left()) len = r.left();  // a block never reaches past its section
  if (length != nullptr) *length = len;
  if (file_pos != nullptr) *file_pos = r.file_pos;
  return r.p;
}

std::uint64_t attr_reference(const DieAttr* a, std::uint64_t unit_offset) {
  if (a == nullptr) return 0;
  const UnitHeader& u = unit_of(a);
  DwarfByteReader r = value_reader(a);
  switch (a->form) {
    // Unit-local forms are offsets relative to unit_offset; attr_value passes 0 and so receives
    // the raw offset.
    case dw::ref1: return unit_offset + r.u8();
    case dw::ref2: return unit_offset + r.u16();
    case dw::ref4: return unit_offset + r.u32r();
    case dw::ref8: return unit_offset + (r.left() >= 8 ? dwarf_raw(r.p, 8, r.swap) : 0);
    case dw::ref_udata: return unit_offset + r.uleb32();
    case dw::ref_addr:
      if (u.version < 3) return attr_address(a);
      return u.is64 ? r.u64r() : r.u32r();
    case dw::ref_sig8: {
      // A signature reference is resolved through type_signatures. An unknown signature, or data
      // shorter than 8 bytes, gives 0xFFFFFFFF.
      if (r.left() < 8 || a->die == nullptr || a->die->data == nullptr) return 0xFFFFFFFFu;
      std::uint64_t sig = dwarf_raw(r.p, 8, r.swap);
      const auto& m = a->die->data->type_signatures();
      auto it = m.find(sig);
      return it == m.end() ? 0xFFFFFFFFu : it->second;
    }
    default: return 0;
  }
}

std::uint64_t attr_offset(const DieAttr* a) {
  if (a == nullptr) return 0;
  if (a->form == dw::sec_offset) {
    DwarfByteReader r = value_reader(a);
    // The offset size follows the unit's format; every other form is read as a constant.
    return unit_of(a).is64 ? r.u64r() : r.u32r();
  }
  return attr_constant(a);
}

const char* attr_string(const DieAttr* a) {
  if (a == nullptr) return nullptr;
  DwarfByteReader r = value_reader(a);
  if (a->form == dw::string) return r.str();
  if (a->form != dw::strp || a->die == nullptr || a->die->data == nullptr) return nullptr;
  std::uint64_t off = unit_of(a).is64 ? r.u64r() : r.u32r();
  if (!r.ok) return nullptr;
  const DwarfSection& s = a->die->data->section(Dwarf2DebugData::kStr);
  // An offset at or beyond the section size gives null. The string reader that follows uses
  // position 0 and no relocation, because only the terminator matters there.
  if (!s.present || off >= s.size()) return nullptr;
  DwarfByteReader sr(s.data() + off, s.data() + s.size(), 0, false, nullptr);
  return sr.str();
}

bool attr_flag(const DieAttr* a) {
  if (a == nullptr) return false;
  if (a->form == dw::flag_present) return true;
  // Any nonzero first byte counts as true; flag_present has no data and always counts as true.
  return a->value < a->end && *a->value != 0;
}

std::uint64_t attr_value(const DieAttr* a) {
  if (a == nullptr) return 0;
  switch (a->form) {
    case dw::data1: case dw::data2: case dw::data4: case dw::data8: case dw::sdata: case dw::udata:
      return attr_constant(a);
    case dw::ref_addr: case dw::ref1: case dw::ref2: case dw::ref4: case dw::ref8: case dw::ref_udata:
    case dw::ref_sig8:
      return attr_reference(a, 0);
    case dw::block1: case dw::block2: case dw::block4: case dw::block: case dw::exprloc: {
      std::uint64_t len = 0, pos = 0;
      const std::uint8_t* b = attr_block(a, &len, &pos);
      Dwarf2DebugData* d = a->die != nullptr ? a->die->data : nullptr;
      // Block forms are evaluated as expressions, starting after the length prefix that attr_block
      // has skipped.
      return eval_expression(b, pos, len, unit_of(a).address_size, d != nullptr ? d->reloc_image() : nullptr,
                             d != nullptr && d->swap());
    }
    case dw::sec_offset: return attr_offset(a);
    case dw::addr: return attr_address(a);
    default: return 0;
  }
}

// Supports only opcodes that push constants or addresses. Any other opcode gives 0, as does a
// failed read or a stack that does not end with exactly one value; opcode 0x03 followed by an
// address-sized operand yields that possibly relocated address.
std::uint64_t eval_expression(const std::uint8_t* bytes, std::uint64_t file_pos, std::uint64_t length,
                              unsigned address_size, DwarfImage* image, bool swap) {
  if (bytes == nullptr) return 0;
  DwarfByteReader r(bytes, bytes + length, file_pos, swap, image);
  std::vector<std::uint64_t> stack;
  while (r.left() > 0) {
    std::uint8_t op = r.u8();
    std::uint64_t v;
    switch (op) {
      // An unsupported address size pushes 0 and consumes no operand bytes.
      case 0x03: v = (address_size == 2 || address_size == 4 || address_size == 8) ? r.sized(address_size) : 0; break;
      case 0x08: v = r.u8(); break;
      case 0x09: v = static_cast<std::uint64_t>(static_cast<std::int8_t>(r.u8())); break;
      case 0x0A: v = r.u16(); break;
      case 0x0B: v = static_cast<std::uint64_t>(static_cast<std::int16_t>(r.u16())); break;
      case 0x0C: v = r.u32r(); break;
      case 0x0D: v = static_cast<std::uint64_t>(static_cast<std::int32_t>(r.u32r())); break;
      case 0x0E: case 0x0F: v = r.u64r(); break;
      case 0x10: v = r.uleb(); break;
      case 0x11: v = static_cast<std::uint64_t>(r.sleb()); break;
      default:
        // Opcodes 0x30 through 0x4F take no operand and push their distance from 0x30, which is 0
        // to 31.
        if (op >= 0x30 && op <= 0x4F) {
          v = op - 0x30u;
          break;
        }
        return 0;
    }
    if (!r.ok) return 0;
    stack.push_back(v);
  }
  return stack.size() == 1 ? stack[0] : 0;
}

const DieAttr* find_attr(const DieEntry* die, std::uint32_t name) {
  // DW_AT_external is also looked for on the chain of abstract origins and declarations; the chain is bounded.
  for (int depth = 0; die != nullptr && depth < 64; ++depth) {
    for (int i = 0; i < die->attr_count; ++i)
      if (die->attrs[i].name == name) return &die->attrs[i];
    // Any other attribute name is looked up on the first entry only.
    if (name != dw::AT_external) return nullptr;
    die = die->link;
  }
  return nullptr;
}

bool has_attr(const DieEntry* die, std::uint32_t name) { return find_attr(die, name) != nullptr; }

}  // namespace internal
}  // namespace ryn
