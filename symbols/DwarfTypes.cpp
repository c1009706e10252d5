// Type records of a DWARF image, built one DIE at a time when a type is first asked for.
#include "symbols/DwarfDatabase.h"

namespace ryn {
namespace internal {

namespace {

// Types refer to further types (array subranges, modifier chains); deeper chains are not followed.
constexpr int kMaxTypeDepth = 64;

// Accepts the forms from ref_addr through ref_udata, plus ref_sig8, whose values name another DIE.
bool is_reference_form(std::uint32_t form) {
  return (form >= dw::ref_addr && form <= dw::ref_udata) || form == dw::ref_sig8;
}

// A bound given as a reference yields the combined offset of the referenced DIE, not a number; a
// missing bound gives 0.
std::int64_t bound_value(const DieAttr* a) {
  if (a == nullptr) return 0;
  if (is_reference_form(a->form))
    return static_cast<std::int64_t>(attr_reference(a, a->die != nullptr && a->die->unit ? a->die->unit->offset : 0));
  return static_cast<std::int64_t>(attr_constant(a));
}

}  // namespace

SymType* Dwarf2Database::type_by_id(std::uint64_t id) { return type_by_id_at_depth(id, 0); }

SymType* Dwarf2Database::type_by_id_at_depth(std::uint64_t id, int depth) {
  auto found = typeMap.find(id);
  if (found != typeMap.end()) return found->second.get();
  // Ids from ~17 upward are never read as offsets. The depth limit stops recursion through types
  // that refer to further types.
  if (id >= ~17ull || m_Debug == nullptr || depth > kMaxTypeDepth) return nullptr;
  const UnitHeader* h = unit_header_of(id);
  if (h == nullptr) return nullptr;
  // The type is read with its own unit; the unit in use before is restored afterwards.
  const UnitHeader saved = m_Unit;
  // The unit is switched because read_die and the make_* helpers resolve unit-relative references
  // against m_Unit.
  m_Unit = *h;
  SymType* t = nullptr;
  DieEntry die;
  std::uint64_t next = id;
  // read_die leaves next at the DIE's first child, which the builders use to walk the children.
  if (m_Debug->read_die(&m_Unit, next, die)) t = make_type(die, next, depth);
  m_Unit = saved;
  return t;
}

// A sibling reference is used only when it lies after the first child and inside the unit;
// otherwise the children run to the unit end, and callers' loops also stop at the first null
// entry.
std::uint64_t Dwarf2Database::children_end(const DieEntry& die, std::uint64_t first_child) const {
  const std::uint64_t unit_end = m_Unit.offset + m_Unit.size;
  if (const DieAttr* sib = find_attr(&die, dw::AT_sibling)) {
    std::uint64_t t = attr_reference(sib, m_Unit.offset);
    if (t > first_child && t <= unit_end) return t;
  }
  return unit_end;
}

SymType* Dwarf2Database::make_type(DieEntry& die, std::uint64_t next, int depth) {
  // The record is created first, keyed by the DIE offset, before its contents are decoded.
  SymType* t = new_type(die.offset);
  if (t == nullptr) return nullptr;
  t->name = die_name(die, kDwarfNoId, false);
  // A name that is not yet qualified gets the enclosing namespace prefixed, so T inside namespace
  // N becomes N::T.
  if (t->name != nullptr && !die.qualified_mark) {
    const SymScope* ns = namespace_declaring(die.offset);
    if (ns != nullptr && ns->name != nullptr) {
      t->name = intern(std::string(ns->name) + "::" + t->name);
      t->qualifiedName = 1;
    }
  }
  if (die.qualified_mark) t->qualifiedName = 1;
  // Without a byte size, the pointer and reference tags handled below take the unit's address
  // size.
  if (const DieAttr* bs = find_attr(&die, dw::AT_byte_size))
    t->byteSize = attr_constant(bs);
  else if (die.tag == 0x0F || die.tag == 0x10 || die.tag == 0x1F)
    t->byteSize = m_Unit.address_size;

  const DieAttr* decl = find_attr(&die, dw::AT_declaration);
  switch (die.tag) {
    case 0x24: {
      t->kind = 2;
      std::unique_ptr<DwarfBaseTypeData> b(new DwarfBaseTypeData());
      b->encoding = static_cast<std::uint32_t>(attr_constant(find_attr(&die, dw::AT_encoding)));
      b->bit_size = static_cast<std::uint16_t>(attr_constant(find_attr(&die, dw::AT_bit_size)));
      b->bit_offset = static_cast<std::uint16_t>(attr_constant(find_attr(&die, dw::AT_bit_offset)));
      t->ext = std::move(b);
      break;
    }
    case 0x0F: case 0x1F: t->kind = 3; t->ext.reset(make_modifier_data(die, SymModTypeData::kPointer)); break;
    case 0x10: t->kind = 3; t->ext.reset(make_modifier_data(die, SymModTypeData::kReference)); break;
    case 0x16: case 0x2F: case 0x30:
      t->kind = 3;
      t->ext.reset(make_modifier_data(die, SymModTypeData::kTypedef));
      break;
    case 0x26: t->kind = 3; t->ext.reset(make_modifier_data(die, SymModTypeData::kConst)); break;
    case 0x2D: t->kind = 3; t->ext.reset(make_modifier_data(die, SymModTypeData::kPacked)); break;
    case 0x35: t->kind = 3; t->ext.reset(make_modifier_data(die, SymModTypeData::kVolatile)); break;
    case 0x3E: t->kind = 15; t->ext.reset(make_modifier_data(die, SymModTypeData::kConst)); break;
    case 0x02: case 0x13: case 0x17:
      // A structure flagged as a declaration becomes kind 4 with no member data;
      // make_subrange_data looks up the defining type by name.
      if (decl != nullptr && attr_flag(decl)) {
        t->kind = 4;
      } else {
        t->kind = 7;
        t->ext.reset(make_struct_data(die, next));
      }
      break;
    case 0x04: t->kind = 6; t->ext.reset(make_enum_data(die, next)); break;
    case 0x01: t->kind = 11; t->ext.reset(make_array_data(die, next, depth)); break;
    case 0x21: t->kind = 13; t->ext.reset(make_subrange_data(die, depth)); break;
    case 0x15: t->kind = 14; break;
    case 0x0D: case 0x12: case 0x1C: case 0x20: t->kind = 0; break;
    default: return nullptr;  // stays registered with kind 0
  }
  return t;
}

SymModTypeData* Dwarf2Database::make_modifier_data(DieEntry& die, std::uint32_t modifier) {
  std::unique_ptr<SymModTypeData> m(new SymModTypeData());
  m->modifier = modifier;
  if (const DieAttr* ty = find_attr(&die, dw::AT_type)) m->target = attr_reference(ty, m_Unit.offset);
  m->address_class = attr_constant(find_attr(&die, dw::AT_address_class));
  return m.release();
}

SymTypeExtData* Dwarf2Database::make_array_data(DieEntry& die, std::uint64_t next, int depth) {
  std::unique_ptr<Dwarf2SymArrayTypeData> a(new Dwarf2SymArrayTypeData());
  const DieAttr* ord = find_attr(&die, dw::AT_ordering);
  // Only an ordering value of 1 is kept; any other value, or a missing attribute, stores 0.
  a->ordering = ord != nullptr && attr_constant(ord) == 1 ? 1 : 0;
  const DieAttr* ty = find_attr(&die, dw::AT_type);
  a->element_type = ty != nullptr ? attr_reference(ty, m_Unit.offset) : kDwarfNoId;
  if (!die.has_children) return a.release();
  const std::uint64_t end = children_end(die, next);
  std::uint64_t offset = next;
  DieEntry child;
  // Children are read in m_Unit, and each subrange child adds one dimension, in order.
  while (offset < end && m_Debug->read_die(&m_Unit, offset, child)) {
    const std::uint64_t after = offset;
    if (child.tag == 0x21) {
      a->ranges.append(make_subrange_data(child, depth));
    } else if (child.tag == 0x04) {
      delete make_enum_data(child, after);
    }
    // skip_subtree moves offset past the child's descendants, so the loop visits direct children
    // only.
    skip_subtree(offset, child, 0);
  }
  return a.release();
}

SymEnumTypeData* Dwarf2Database::make_enum_data(DieEntry& die, std::uint64_t next) {
  std::unique_ptr<SymEnumTypeData> e(new SymEnumTypeData());
  if (!die.has_children) return e.release();
  const std::uint64_t end = children_end(die, next);
  std::uint64_t offset = next;
  DieEntry child;
  while (offset < end && m_Debug->read_die(&m_Unit, offset, child)) {
    const DieAttr* v = find_attr(&child, dw::AT_const_value);
    e->values.append({attr_string(find_attr(&child, dw::AT_name)),
                      v != nullptr ? static_cast<std::int64_t>(attr_constant(v)) : -1});
    skip_subtree(offset, child, 0);
  }
  return e.release();
}

SymStructTypeData* Dwarf2Database::make_struct_data(DieEntry& die, std::uint64_t next) {
  // A structure without children gets no member data, so ext stays null.
  if (!die.has_children) return nullptr;
  std::unique_ptr<SymStructTypeData> st(new SymStructTypeData());
  const std::uint64_t end = children_end(die, next);
  std::uint64_t offset = next;
  DieEntry child;
  while (offset < end && m_Debug->read_die(&m_Unit, offset, child)) {
    SymMemberTypeData* m = nullptr;
    const DieAttr* ext = find_attr(&child, dw::AT_external);
    // Member and inheritance entries without the external attribute become ordinary members. Those
    // with it, and entries tagged 0x34, are tried as static members; the external lookup also
    // follows link.
    if ((child.tag == 0x0D || child.tag == 0x1C) && ext == nullptr)
      m = make_member(child);
    else if (child.tag == 0x0D || child.tag == 0x1C || child.tag == 0x34)
      m = make_static_member(die, child);
    if (m != nullptr) st->members.append(m);
    skip_subtree(offset, child, 0);
  }
  return st.release();
}

SymMemberTypeData* Dwarf2Database::make_member(DieEntry& child) {
  const DieAttr* bs = find_attr(&child, dw::AT_byte_size);
  const DieAttr* decl = find_attr(&child, dw::AT_declaration);
  // Zero-sized members and members flagged as declarations are dropped.
  if ((bs != nullptr && attr_constant(bs) == 0) || (decl != nullptr && attr_flag(decl))) return nullptr;
  std::unique_ptr<SymMemberTypeData> m(new SymMemberTypeData());
  m->name = die_name(child, kDwarfNoId, false);
  const DieAttr* ty = find_attr(&child, dw::AT_type);
  m->type = ty != nullptr ? attr_reference(ty, m_Unit.offset) : kDwarfNoId;
  // An unnamed inheritance entry takes the name of its base type's DIE, read at the referenced
  // combined offset.
  if (m->name == nullptr && child.tag == 0x1C && m->type != kDwarfNoId) {
    DieEntry base;
    std::uint64_t at = m->type;
    if (m_Debug->read_die(&m_Unit, at, base)) m->name = die_name(base, kDwarfNoId, false);
  }
  const DieAttr* loc = find_attr(&child, dw::AT_data_member_location);
  m->location = attr_constant(loc);  // a location expression gives 0
  m->bit_size = static_cast<std::int16_t>(attr_constant(find_attr(&child, dw::AT_bit_size)));
  m->bit_offset = static_cast<std::int16_t>(attr_constant(find_attr(&child, dw::AT_bit_offset)));
  const DieAttr* virt = find_attr(&child, dw::AT_virtuality);
  m->is_virtual = virt != nullptr && attr_constant(virt) == 1 ? 1 : 0;
  m->is_inheritance = child.tag == 0x1C ? 1 : 0;
  return m.release();
}

SymMemberTypeData* Dwarf2Database::make_static_member(DieEntry& structure, DieEntry& child) {
  const DieAttr* decl = find_attr(&child, dw::AT_declaration);
  if (decl == nullptr || !attr_flag(decl)) return nullptr;
  const char* name = die_name(child, kDwarfNoId, false);
  const DieAttr* ty = find_attr(&child, dw::AT_type);
  const std::uint64_t type = ty != nullptr ? attr_reference(ty, m_Unit.offset) : kDwarfNoId;
  if (type == kDwarfNoId || name == nullptr) return nullptr;
  const char* owner = die_name(structure, kDwarfNoId, false);
  // The owner-qualified name, for example S::count, is looked up in m_Names first, then the bare
  // variable name; 0 means no reference was found.
  const std::string qualified = std::string(owner != nullptr ? owner : "") + "::" + name;
  std::unique_ptr<SymMemberTypeData> m(new SymMemberTypeData());
  m->name = name;
  m->type = type;
  std::uint64_t ref = m_Names != nullptr ? m_Names->offset_of(qualified.c_str()) : 0;
  if (ref == 0) {
    std::uint64_t v = variable_id_by_name(name, nullptr);
    ref = v != kDwarfNoId ? v : 0;
  }
  m->static_ref = ref;
  m->is_static = 1;
  return m.release();
}

SymRangeTypeData* Dwarf2Database::make_subrange_data(DieEntry& die, int depth) {
  std::unique_ptr<SymRangeTypeData> r(new SymRangeTypeData());
  if (const DieAttr* ty = find_attr(&die, dw::AT_type)) {
    const std::uint64_t ref = attr_reference(ty, m_Unit.offset);
    SymType* t = type_by_id_at_depth(ref, depth + 1);
    bool broken = false;
    // Const, volatile and typedef modifiers are peeled off, at most kMaxTypeDepth times, to reach
    // the underlying index type.
    for (int guard = 0; t != nullptr && t->kind == 3 && guard < kMaxTypeDepth; ++guard) {
      auto* mod = dynamic_cast<SymModTypeData*>(t->ext.get());
      if (mod == nullptr) {
        broken = true;
        break;
      }
      if (mod->modifier != SymModTypeData::kConst && mod->modifier != SymModTypeData::kVolatile &&
          mod->modifier != SymModTypeData::kTypedef)
        break;
      t = type_by_id_at_depth(mod->target, depth + 1);
    }
    // A declaration-only type is replaced by the type defined under the same name, when one
    // exists.
    if (!broken && t != nullptr && t->kind == 4 && t->name != nullptr) {
      std::uint64_t defined = type_id_by_name(t->name);
      if (defined != kDwarfNoId) t = type_by_id_at_depth(defined, depth + 1);
    }
    // The index type is kept only when it resolves to kind 6, the kind make_type gives
    // enumerations. It stores the original reference, not the peeled type.
    r->index_type = (!broken && t != nullptr && t->kind == 6) ? ref : kDwarfNoId;
  }
  // A missing lower bound gives 0.
  r->lower = bound_value(find_attr(&die, dw::AT_lower_bound));
  if (const DieAttr* up = find_attr(&die, dw::AT_upper_bound))
    r->upper = bound_value(up);
  else if (const DieAttr* count = find_attr(&die, dw::AT_count))
    r->upper = static_cast<std::int64_t>(attr_constant(count)) + r->lower - 1;
  return r.release();
}

}  // namespace internal
}  // namespace ryn
