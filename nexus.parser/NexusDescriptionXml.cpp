/*
 * Reads a Nexus message description from XML into nested records: a source list holds sources,
 * each source holds its messages, each message holds its field specs, and a field spec or
 * conditional size may hold further conditional sizes. Each unmarshal reads its children in a
 * fixed order through the small helpers below, stops at the first error and returns it, so later
 * children are left unread. Integers are checked against a range from zero to a given maximum
 * before they are narrowed to the stored type.
 */
#include "nexus.parser/NexusDescriptionXml.h"

namespace nexus_field_spec {

namespace {

// Bounds passed to read_integer; the TCODE uses kUInt8Max so that its value fits the one-byte
// field it is stored in.
const lmx::c_big_int kZero("0");
const lmx::c_big_int kUInt32Max("4294967295");
const lmx::c_big_int kUInt8Max("255");

lmx::elmx_error readUInt(lmx::c_xml_reader& reader, const char* name, const lmx::c_big_int& max,
                         std::uint32_t& value) {
  // The lambda writes `value` only when the integer was read and in range, so on any error the
  // caller's field keeps what it held before.
  return lmx::read_required(reader, name, [&] {
    std::string text;
    lmx::elmx_error e = lmx::read_integer(reader, kZero, max, text);
    if (e == lmx::ELMX_OK) value = static_cast<std::uint32_t>(lmx::integer_to_uint64(text));
    return e;
  });
}

lmx::elmx_error readText(lmx::c_xml_reader& reader, const char* name, std::string& value) {
  return lmx::read_required(reader, name, [&] { return lmx::read_text(reader, value); });
}

lmx::elmx_error readBool(lmx::c_xml_reader& reader, const char* name, bool& value) {
  return lmx::read_required(reader, name, [&] { return lmx::read_boolean(reader, value); });
}

// A repeated child element; with `atLeastOne` an empty list is 21 naming the child.
template <class T>
lmx::elmx_error readList(lmx::c_xml_reader& reader, const char* name, lmx::c_owned_list<T>& list, bool atLeastOne) {
  // With atLeastOne, a list whose first element is missing is reported as a missing mandatory
  // element under the child's name, before anything is appended.
  if (atLeastOne && !reader.at_start(name)) return reader.handle_error(lmx::ELMX_MANDATORY_ELEMENT_MISSING, name);
  while (reader.at_start(name)) {
    // An entry is appended before it is read, so on an error the partly filled entry stays in the
    // list and the error is returned at once.
    list.append();
    lmx::elmx_error e = list.back().unmarshal(reader, name);
    if (e != lmx::ELMX_OK) return e;
    e = reader.next_item();
    if (e != lmx::ELMX_OK) return e;
  }
  return lmx::ELMX_OK;
}

}  // namespace

// A conditional size may itself hold conditional sizes, read through readList, so conditions nest
// to any depth the document gives.
lmx::elmx_error c_ConditionalSizeType::unmarshal(lmx::c_xml_reader& reader, const char* name) {
  // The optional "condition" attribute is kept as read; nothing interprets it.
  auto takeAttribute = [this](const lmx::c_xml_reader::attribute& a) {
    // Only an unqualified attribute named condition is taken; any other attribute returns false
    // here and is left to the reader.
    if (!a.uri.empty() || a.name != "condition") return false;
    m_condition = a.value;
    m_conditionSet = true;
    return true;
  };
  return lmx::read_element_with_attributes(reader, name, false, takeAttribute, [&]() -> lmx::elmx_error {
    lmx::elmx_error e = readUInt(reader, "FieldIndex", kUInt32Max, m_FieldIndex);
    if (e == lmx::ELMX_OK) e = readUInt(reader, "FieldValueEquals", kUInt32Max, m_FieldValueEquals);
    if (e == lmx::ELMX_OK) e = readUInt(reader, "Size", kUInt32Max, m_Size);
    if (e == lmx::ELMX_OK) e = readList(reader, "ConditionalSize", m_ConditionalSize, false);
    return e;
  });
}

lmx::elmx_error c_FieldSpecType::unmarshal(lmx::c_xml_reader& reader, const char* name) {
  return lmx::read_element(reader, name, false, [&]() -> lmx::elmx_error {
    lmx::elmx_error e = readText(reader, "Name", m_Name);
    if (e == lmx::ELMX_OK) e = readUInt(reader, "Size", kUInt32Max, m_Size);
    if (e == lmx::ELMX_OK) e = readBool(reader, "FixedLength", m_FixedLength);
    if (e == lmx::ELMX_OK) e = readBool(reader, "PacketBoundary", m_PacketBoundary);
    if (e == lmx::ELMX_OK) e = readList(reader, "ConditionalSize", m_ConditionalSize, false);
    return e;
  });
}

lmx::elmx_error c_NexusMessageType::unmarshal(lmx::c_xml_reader& reader, const char* name) {
  return lmx::read_element(reader, name, false, [&]() -> lmx::elmx_error {
    std::uint32_t tcode = 0;
    lmx::elmx_error e = readText(reader, "MessageName", m_MessageName);
    if (e == lmx::ELMX_OK) e = readUInt(reader, "TCODE", kUInt8Max, tcode);
    // Assigned whether or not the read succeeded: on failure tcode is still 0, and on success the
    // kUInt8Max range check makes the narrowing lossless.
    m_TCODE = static_cast<std::uint8_t>(tcode);
    if (e == lmx::ELMX_OK) e = readList(reader, "FieldSpecs", m_FieldSpecs, true);
    return e;
  });
}

lmx::elmx_error c_NexusSourceType::unmarshal(lmx::c_xml_reader& reader, const char* name) {
  return lmx::read_element(reader, name, false, [&]() -> lmx::elmx_error {
    lmx::elmx_error e = readUInt(reader, "SourceId", kUInt32Max, m_SourceId);
    if (e == lmx::ELMX_OK) e = readText(reader, "SourceName", m_SourceName);
    // SourceMask is optional and read only when it is the next element; m_SourceMaskSet records
    // that it was present.
    if (e == lmx::ELMX_OK && reader.at_start("SourceMask")) {
      m_SourceMaskSet = true;
      e = readUInt(reader, "SourceMask", kUInt32Max, m_SourceMask);
    }
    if (e == lmx::ELMX_OK) e = readList(reader, "NexusMessage", m_NexusMessage, true);
    return e;
  });
}

lmx::elmx_error c_NexusSourcesType::unmarshal(lmx::c_xml_reader& reader, const char* name) {
  return lmx::read_element(reader, name, false, [&]() -> lmx::elmx_error {
    // Version is required and comes before the sources, of which at least one must be present.
    lmx::elmx_error e = readText(reader, "Version", m_Version);
    if (e == lmx::ELMX_OK) e = readList(reader, "NexusSource", m_NexusSource, true);
    return e;
  });
}

}  // namespace nexus_field_spec
