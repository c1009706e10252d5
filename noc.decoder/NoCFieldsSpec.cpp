/*
 * Reads the NoC description XML into the element classes declared in the header. readDocument
 * checks that the root is "NoC", and each class's unmarshal first calls readAttributes for its
 * start tag and then readChildren for its children. childOf ties a child's name to the owned list
 * that receives it, so reading recurses one element at a time down the tree. The first code other
 * than ELMX_OK stops the read and is passed straight up. outcomeOf then turns some parser-level
 * syntax errors into this format's own codes.
 */
#include "noc.decoder/NoCFieldsSpec.h"

#include <libxml/xmlerror.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>

namespace {

using lmx::c_xml_reader;
using lmx::elmx_error;
using NOC::spec::c_text;

// Outcome codes of this format that the runtime's code table does not name.
constexpr elmx_error kDuplicateAttribute = 3;
constexpr elmx_error kAttributeMissing = 25;
constexpr elmx_error kAttributeUnreadable = 28;

// Describes one attribute an element can have. A required slot still unset after the tag is read
// gives 25. A width slot has its value collapsed and checked as digit text before it is stored.
struct AttributeSlot {
  const char* name;
  c_text* slot;
  bool required;
  bool width;
};

// Empty text is not digit text, so width="" is rejected even though the attribute is present. "12"
// passes; "1 2" fails on the blank.
bool isDigitText(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Stores the attributes of the current start tag in their slots: skipped when in the schema-instance namespace, 3
// for one given twice, 39 for one the element does not have, 35 for a "width" that is no digit string, 25 for a
// required one missing.
elmx_error readAttributes(c_xml_reader& reader, const char* element, std::initializer_list<AttributeSlot> slots) {
  for (const c_xml_reader::attribute& a : reader.attributes()) {
    if (c_xml_reader::is_xsi_attribute(a)) continue;
    const AttributeSlot* match = nullptr;
    // Only attributes with no namespace URI can match a slot, so a prefixed attribute from another
    // namespace falls to the unexpected-attribute error.
    if (a.uri.empty())
      for (const AttributeSlot& s : slots)
        if (a.name == s.name) match = &s;
    if (!match) return reader.handle_error(lmx::ELMX_UNEXPECTED_ATTRIBUTE, element);
    // The set flag of the slot detects a second occurrence in the same tag, which works because
    // each element is read into a freshly appended, empty object.
    if (match->slot->set) return reader.handle_error(kDuplicateAttribute, element);
    std::string value = match->width ? lmx::collapse(a.value) : a.value;
    // The check runs on the collapsed text, so width="  12 " passes and is stored as "12".
    if (match->width && !isDigitText(value)) return reader.handle_error(lmx::ELMX_VALUE_BAD_FORMAT, element);
    *match->slot = {std::move(value), true};
  }
  // Required attributes are checked only after every attribute is seen, so their order in the tag
  // does not matter.
  for (const AttributeSlot& s : slots)
    if (s.required && !s.slot->set) return reader.handle_error(kAttributeMissing, element);
  return lmx::ELMX_OK;
}

struct ChildKind {
  const char* name;
  std::function<elmx_error(c_xml_reader&, const char*)> read;
};

// The lambda holds `list` by reference, so the ChildKind must not outlive the element that owns
// the list; it is only used inside the same unmarshal call. The child is appended before it is
// read, so a child that fails stays in the list, partly filled.
template <class T>
ChildKind childOf(const char* name, lmx::c_owned_list<T>& list) {
  return {name, [&list](c_xml_reader& reader, const char* childName) {
            list.append();
            return list.back().unmarshal(reader, childName);
          }};
}

// Reads the children of the current element in the order of `kinds` (any number of each, a later kind moves the
// expectation on), then its end tag. The first item of no expected kind must be that end tag, else 10.
elmx_error readChildren(c_xml_reader& reader, const char* element, std::initializer_list<ChildKind> kinds) {
  // Moves from the start tag to its first child item, or to its own end tag.
  elmx_error e = reader.next_item();
  if (e != lmx::ELMX_OK) return e;
  auto expected = kinds.begin();
  // Only unqualified start tags can match a kind; any other item leaves the loop and must be the
  // end tag.
  while (reader.at_start() && !reader.qualified()) {
    auto kind = expected;
    while (kind != kinds.end() && reader.name() != kind->name) ++kind;
    if (kind == kinds.end()) break;
    expected = kind;
    e = kind->read(reader, kind->name);
    if (e != lmx::ELMX_OK) return e;
    e = reader.next_item();
    if (e != lmx::ELMX_OK) return e;
  }
  // An end tag with another element's name fails here too.
  if (!reader.at_end() || reader.name() != element) return reader.handle_error(lmx::ELMX_BAD_END_OF_ELEMENT, element);
  return lmx::ELMX_OK;
}

// A syntax error that this format names with a code of its own.
elmx_error outcomeOf(const c_xml_reader& reader, elmx_error code) {
  // Only these three syntax codes are refined by the underlying libxml2 error code; every other
  // code passes through unchanged.
  if (code == lmx::ELMX_NOT_WELL_FORMED || code == lmx::ELMX_UNEXPECTED_END_OF_MESSAGE ||
      code == lmx::ELMX_BAD_START_TAG_END) {
    switch (reader.parser_code()) {
      // A repeated attribute that the XML parser itself rejects gets the same code 3 as one caught
      // in readAttributes.
      case XML_ERR_ATTRIBUTE_REDEFINED:
        return kDuplicateAttribute;
      case XML_ERR_UNDECLARED_ENTITY:
      case XML_WAR_UNDECLARED_ENTITY:
        return kAttributeUnreadable;
      default:
        break;
    }
  }
  return code;
}

// An empty document gives the unexpected-end code, and a root with another name gives
// ELMX_ELEMENT_NOT_FOUND. Every failing code, including those from deep inside the tree, goes
// through outcomeOf.
elmx_error readDocument(c_xml_reader& reader, c_NoC& root) {
  elmx_error e = reader.next_item();
  if (e == lmx::ELMX_OK) {
    if (reader.at_eof())
      e = lmx::ELMX_UNEXPECTED_END_OF_MESSAGE;
    else if (!reader.at_start("NoC"))
      e = reader.handle_error(lmx::ELMX_ELEMENT_NOT_FOUND, reader.item_text());
    else
      e = root.unmarshal(reader, "NoC");
  }
  return e == lmx::ELMX_OK ? e : outcomeOf(reader, e);
}

}  // namespace

// Non-digits are skipped because set_width can store any text, although unmarshal admits only
// digit text. The value is at most 2147483647 before each multiply, so the 64-bit sum cannot
// overflow. For "2147483648" the last digit pushes it over, and the maximum is returned; an empty
// width gives 0.
std::int32_t c_field::get_width_value() const {
  std::int64_t value = 0;
  for (char c : m_width.value) {
    if (c < '0' || c > '9') continue;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

// Passing no kinds to readChildren means the item after the start tag must be this element's own
// end tag.
elmx_error c_field::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name,
                                {{"name", &m_name, true, false},
                                 {"start", &m_start, true, false},
                                 {"stop", &m_stop, true, false},
                                 {"value", &m_value, false, false},
                                 {"width", &m_width, true, true}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {});
}

elmx_error c_fields::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {childOf("field", m_field)});
}

elmx_error c_initFlow::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"name", &m_name, true, false}, {"value", &m_value, true, false}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {});
}

elmx_error c_initFlows::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"wInitFlow", &m_wInitFlow, true, false}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {childOf("initFlow", m_initFlow)});
}

elmx_error c_targFlow::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"name", &m_name, true, false}, {"value", &m_value, true, false}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {});
}

elmx_error c_targFlows::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"wTargFlow", &m_wTargFlow, true, false}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {childOf("targFlow", m_targFlow)});
}

elmx_error c_aperture::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name,
                                {{"initLocalAddress", &m_initLocalAddress, true, false},
                                 {"initMappingName", &m_initMappingName, true, false},
                                 {"initSecurityLabel", &m_initSecurityLabel, true, false},
                                 {"routeId_initFlow", &m_routeId_initFlow, true, false},
                                 {"routeId_rangeNb", &m_routeId_rangeNb, true, false},
                                 {"routeId_targFlow", &m_routeId_targFlow, true, false},
                                 {"targLocalAddress", &m_targLocalAddress, true, false},
                                 {"targMappingName", &m_targMappingName, true, false},
                                 {"targSecurityLabel", &m_targSecurityLabel, true, false}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {});
}

elmx_error c_apertures::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {childOf("aperture", m_aperture)});
}

// Children must come in the order fields, initFlows, targFlows, apertures. Each kind may repeat or
// be absent, but none may follow a later one.
elmx_error c_routeId::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"wRouteId", &m_wRouteId, true, false}});
  if (e != lmx::ELMX_OK) return e;
  return readChildren(r, name,
                      {childOf("fields", m_fields), childOf("initFlows", m_initFlows),
                       childOf("targFlows", m_targFlows), childOf("apertures", m_apertures)});
}

elmx_error c_tracePacket::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"wHeader", &m_wHeader, true, false}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {childOf("field", m_field)});
}

elmx_error c_statPacket::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"wHeader", &m_wHeader, true, false}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {childOf("field", m_field)});
}

elmx_error c_probeId::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(
      r, name, {{"name", &m_name, true, false}, {"type", &m_type, true, false}, {"value", &m_value, true, false}});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {});
}

elmx_error c_probeIds::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {childOf("probeId", m_probeId)});
}

elmx_error c_debugOutput::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"name", &m_name, true, false}, {"type", &m_type, true, false}});
  if (e != lmx::ELMX_OK) return e;
  // The order is tracePacket, then statPacket, then probeIds.
  return readChildren(r, name,
                      {childOf("tracePacket", m_tracePacket), childOf("statPacket", m_statPacket),
                       childOf("probeIds", m_probeIds)});
}

elmx_error c_observers::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {{"type", &m_type, true, false}});
  if (e != lmx::ELMX_OK) return e;
  // All routeId children must come before any debugOutput.
  return readChildren(r, name, {childOf("routeId", m_routeId), childOf("debugOutput", m_debugOutput)});
}

elmx_error c_NoC::unmarshal(c_xml_reader& r, const char* name) {
  elmx_error e = readAttributes(r, name, {});
  return e != lmx::ELMX_OK ? e : readChildren(r, name, {childOf("observers", m_observers)});
}

// If the file cannot be opened, the object stays empty and no reading is tried. On a read error,
// the elements read so far are kept.
c_NoC::c_NoC(const char* fileName, int& outcome) : c_NoC() {
  std::FILE* file = lmx::open_for_reading(fileName);
  if (!file) {
    outcome = lmx::ELMX_UNABLE_TO_OPEN_FILE;
    return;
  }
  {
    c_xml_reader reader(file);
    outcome = readDocument(reader, *this);
  }
  std::fclose(file);
}

// Same reading as the file constructor, taken from `length` bytes at `data`.
c_NoC::c_NoC(const char* data, std::size_t length, int& outcome) : c_NoC() {
  c_xml_reader reader(data, length);
  outcome = readDocument(reader, *this);
}
