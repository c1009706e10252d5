/*
 * Reads and writes the workaround registry XML through the lmx reader and writer.
 * c_WorkaroundsRegistry holds the version text and a c_Workarounds list of c_Workaround entries.
 * Each unmarshal reads its element's children in a fixed order, and each marshal writes them back
 * in the same order. c_WorkaroundsRegistry_2 is the document: it holds one of the three root
 * elements as a choice and passes reading and writing to the element found.
 */
#include "common/WorkaroundsXml.h"

namespace vexaov {

namespace {

// These are bounds for read_integer: Id must lie in the unsigned 32-bit range and State and
// Priority in the signed one, so the casts below lose nothing.
const lmx::c_big_int& uint32Min() {
  static const lmx::c_big_int value("0");
  return value;
}
const lmx::c_big_int& uint32Max() {
  static const lmx::c_big_int value("4294967295");
  return value;
}
const lmx::c_big_int& int32Min() {
  static const lmx::c_big_int value("-2147483648");
  return value;
}
const lmx::c_big_int& int32Max() {
  static const lmx::c_big_int value("2147483647");
  return value;
}

// These are the root elements a document may start with; m_Choice matches the first element's name
// against these three.
const lmx::c_alternative* documentAlternatives() {
  static const lmx::c_alternative table[3] = {
      lmx::alternative_of<c_Workaround>("Workaround"),
      lmx::alternative_of<c_Workarounds>("Workarounds"),
      lmx::alternative_of<c_WorkaroundsRegistry>("WorkaroundsRegistry"),
  };
  return table;
}

}  // namespace

// ---- Workaround ----

c_Workaround::c_Workaround(const c_Workaround& other)
    : m_Id(other.m_Id),
      m_State(other.m_State),
      m_Priority(other.m_Priority),
      m_SocName(other.m_SocName),
      m_IdSet(true),
      m_StateSet(true),
      m_PrioritySet(true),
      m_SocNameSet(true) {}

// Copy and swap: a copy that throws leaves this object unchanged.
c_Workaround& c_Workaround::operator=(const c_Workaround& other) {
  c_Workaround copy(other);
  swap(copy);
  return *this;
}

// The set flags travel with the values.
void c_Workaround::swap(c_Workaround& other) {
  std::swap(m_Id, other.m_Id);
  std::swap(m_State, other.m_State);
  std::swap(m_Priority, other.m_Priority);
  m_SocName.swap(other.m_SocName);
  std::swap(m_IdSet, other.m_IdSet);
  std::swap(m_StateSet, other.m_StateSet);
  std::swap(m_PrioritySet, other.m_PrioritySet);
  std::swap(m_SocNameSet, other.m_SocNameSet);
}

// The four children are required in the order Id, State, Priority, SocName. The first failure
// returns at once, and fields read before it keep their values.
lmx::elmx_error c_Workaround::unmarshal(lmx::c_xml_reader& reader, const char* name) {
  return lmx::read_element(reader, name, false, [&]() -> lmx::elmx_error {
    std::string text;
    lmx::elmx_error error = lmx::read_required(reader, "Id", [&] {
      // The one text buffer is reused for each child, and each read overwrites it.
      lmx::elmx_error e = lmx::read_integer(reader, uint32Min(), uint32Max(), text);
      if (e == lmx::ELMX_OK) set_Id(static_cast<std::uint32_t>(lmx::integer_to_uint64(text)));
      return e;
    });
    if (error != lmx::ELMX_OK) return error;
    error = lmx::read_required(reader, "State", [&] {
      lmx::elmx_error e = lmx::read_integer(reader, int32Min(), int32Max(), text);
      if (e == lmx::ELMX_OK) set_State(static_cast<std::int32_t>(lmx::integer_to_int64(text)));
      return e;
    });
    if (error != lmx::ELMX_OK) return error;
    error = lmx::read_required(reader, "Priority", [&] {
      lmx::elmx_error e = lmx::read_integer(reader, int32Min(), int32Max(), text);
      if (e == lmx::ELMX_OK) set_Priority(static_cast<std::int32_t>(lmx::integer_to_int64(text)));
      return e;
    });
    if (error != lmx::ELMX_OK) return error;
    return lmx::read_required(reader, "SocName", [&] {
      lmx::elmx_error e = lmx::read_text(reader, text);
      if (e == lmx::ELMX_OK) set_SocName(text);
      return e;
    });
  });
}

// The three integers go out as raw text. Only the SocName write reports an error, and on one the
// method returns before end_element.
lmx::elmx_error c_Workaround::marshal(lmx::c_xml_writer& writer, const char* name) const {
  writer.start_element(name);
  writer.leaf_raw("Id", lmx::integer_text(static_cast<std::uint64_t>(m_Id)));
  writer.leaf_raw("State", lmx::integer_text(static_cast<std::int64_t>(m_State)));
  writer.leaf_raw("Priority", lmx::integer_text(static_cast<std::int64_t>(m_Priority)));
  lmx::elmx_error error = writer.leaf("SocName", m_SocName);
  if (error != lmx::ELMX_OK) return error;
  writer.end_element(name);
  return lmx::ELMX_OK;
}

// ---- Workarounds ----

c_Workaround& c_Workarounds::assign_Workaround(std::size_t index, const c_Workaround& value) {
  c_Workaround& target = m_Workaround.get_grow(index);
  target = value;
  return target;
}

lmx::elmx_error c_Workarounds::unmarshal(lmx::c_xml_reader& reader, const char* name) {
  return lmx::read_element(reader, name, true, [&]() -> lmx::elmx_error {
    // Reads consecutive Workaround elements until the next item is something else; if there are
    // none, the list stays empty.
    while (reader.at_start("Workaround")) {
      m_Workaround.append();
      // A partly read entry stays in the list.
      lmx::elmx_error error = m_Workaround.back().unmarshal(reader, "Workaround");
      if (error != lmx::ELMX_OK) return error;
      // Moves past the entry just read so that at_start sees the following item.
      error = reader.next_item();
      if (error != lmx::ELMX_OK) return error;
    }
    return lmx::ELMX_OK;
  });
}

// Entries are written in list order, and the first error returns at once.
lmx::elmx_error c_Workarounds::marshal(lmx::c_xml_writer& writer, const char* name) const {
  writer.start_element(name);
  for (std::size_t i = 0; i < m_Workaround.size(); ++i) {
    lmx::elmx_error error = m_Workaround.get(i).marshal(writer, "Workaround");
    if (error != lmx::ELMX_OK) return error;
  }
  writer.end_element(name);
  return lmx::ELMX_OK;
}

// ---- WorkaroundsRegistry ----

c_WorkaroundsRegistry::c_WorkaroundsRegistry(const c_WorkaroundsRegistry& other)
    : m_Version(other.m_Version), m_VersionSet(true), m_Workarounds(other.m_Workarounds), m_WorkaroundsSet(true) {}

c_WorkaroundsRegistry& c_WorkaroundsRegistry::operator=(const c_WorkaroundsRegistry& other) {
  c_WorkaroundsRegistry copy(other);
  swap(copy);
  return *this;
}

c_Workarounds& c_WorkaroundsRegistry::assign_Workarounds(const c_Workarounds& value) {
  m_Workarounds = value;
  m_WorkaroundsSet = true;
  return m_Workarounds;
}

void c_WorkaroundsRegistry::swap(c_WorkaroundsRegistry& other) {
  m_Version.swap(other.m_Version);
  std::swap(m_VersionSet, other.m_VersionSet);
  m_Workarounds.swap(other.m_Workarounds);
  std::swap(m_WorkaroundsSet, other.m_WorkaroundsSet);
}

// Version is required and Workarounds optional; without Workarounds the list stays as it was and
// its flag is unchanged.
lmx::elmx_error c_WorkaroundsRegistry::unmarshal(lmx::c_xml_reader& reader, const char* name) {
  return lmx::read_element(reader, name, false, [&]() -> lmx::elmx_error {
    lmx::elmx_error error = lmx::read_required(reader, "Version", [&] {
      std::string text;
      lmx::elmx_error e = lmx::read_text(reader, text);
      if (e == lmx::ELMX_OK) set_Version(text);
      return e;
    });
    if (error != lmx::ELMX_OK) return error;
    if (reader.at_start("Workarounds")) {
      // The flag is set before reading, so a list that fails part-way still counts as present.
      m_WorkaroundsSet = true;
      error = m_Workarounds.unmarshal(reader, "Workarounds");
      if (error != lmx::ELMX_OK) return error;
      return reader.next_item();
    }
    return lmx::ELMX_OK;
  });
}

// The list is written whether or not its flag is set.
lmx::elmx_error c_WorkaroundsRegistry::marshal(lmx::c_xml_writer& writer, const char* name) const {
  writer.start_element(name);
  lmx::elmx_error error = writer.leaf("Version", m_Version);
  if (error != lmx::ELMX_OK) return error;
  error = m_Workarounds.marshal(writer, "Workarounds");
  if (error != lmx::ELMX_OK) return error;
  writer.end_element(name);
  return lmx::ELMX_OK;
}

// ---- document ----

c_WorkaroundsRegistry_2::c_WorkaroundsRegistry_2() : m_Choice(documentAlternatives(), 3) {}

// The error is set before unmarshalling, so if the call throws, the caller's code still reads
// undefined.
c_WorkaroundsRegistry_2::c_WorkaroundsRegistry_2(const char* file_name, lmx::elmx_error* error)
    : c_WorkaroundsRegistry_2() {
  *error = lmx::ELMX_UNDEFINED_ERROR;
  *error = lmx::unmarshal(this, file_name);
}

c_WorkaroundsRegistry_2::c_WorkaroundsRegistry_2(const char* data, std::size_t length, lmx::elmx_error* error)
    : c_WorkaroundsRegistry_2() {
  *error = lmx::ELMX_UNDEFINED_ERROR;
  *error = lmx::unmarshal(this, data, length);
}

// Works like the buffer form, over the string's characters.
c_WorkaroundsRegistry_2::c_WorkaroundsRegistry_2(const std::string& text, lmx::elmx_error* error)
    : c_WorkaroundsRegistry_2() {
  *error = lmx::ELMX_UNDEFINED_ERROR;
  *error = lmx::unmarshal(this, text.data(), text.size());
}


const c_Workaround& c_WorkaroundsRegistry_2::get_Workaround() const {
  return held<c_Workaround>(e_Workaround);
}
// select makes Workaround the held alternative, so this non-const getter switches the document's
// root element; the const getters use held instead.
c_Workaround& c_WorkaroundsRegistry_2::get_Workaround() {
  return *static_cast<c_Workaround*>(m_Choice.select(e_Workaround));
}
// Selects the alternative, then copies value into it by copy and swap.
c_Workaround& c_WorkaroundsRegistry_2::assign_Workaround(const c_Workaround& value) {
  c_Workaround& held = get_Workaround();
  held = value;
  return held;
}

const c_Workarounds& c_WorkaroundsRegistry_2::get_Workarounds() const {
  return held<c_Workarounds>(e_Workarounds);
}
c_Workarounds& c_WorkaroundsRegistry_2::get_Workarounds() {
  return *static_cast<c_Workarounds*>(m_Choice.select(e_Workarounds));
}
c_Workarounds& c_WorkaroundsRegistry_2::assign_Workarounds(const c_Workarounds& value) {
  c_Workarounds& held = get_Workarounds();
  held = value;
  return held;
}

const c_WorkaroundsRegistry& c_WorkaroundsRegistry_2::get_WorkaroundsRegistry() const {
  return held<c_WorkaroundsRegistry>(e_WorkaroundsRegistry);
}
c_WorkaroundsRegistry& c_WorkaroundsRegistry_2::get_WorkaroundsRegistry() {
  return *static_cast<c_WorkaroundsRegistry*>(m_Choice.select(e_WorkaroundsRegistry));
}
c_WorkaroundsRegistry& c_WorkaroundsRegistry_2::assign_WorkaroundsRegistry(const c_WorkaroundsRegistry& value) {
  c_WorkaroundsRegistry& held = get_WorkaroundsRegistry();
  held = value;
  return held;
}

// Advances to the first item. End of input is reported as an unexpected end naming
// WorkaroundsRegistry, and a name outside the three alternatives as an unknown element naming the
// item. Otherwise the matching alternative reads the rest.
lmx::elmx_error c_WorkaroundsRegistry_2::unmarshal(lmx::c_xml_reader& reader) {
  lmx::elmx_error error = reader.next_item();
  if (error != lmx::ELMX_OK) return error;
  if (reader.at_eof()) return reader.handle_error(lmx::ELMX_UNEXPECTED_END_OF_MESSAGE, "WorkaroundsRegistry");
  const int index = m_Choice.lookup(reader);
  if (index < 0) return reader.handle_error(lmx::ELMX_UNKNOWN_ELEMENT_IN_COMPLEX_CONTENT, reader.item_text());
  return m_Choice.unmarshal(reader, index);
}

lmx::elmx_error c_WorkaroundsRegistry_2::marshal(std::ostream& os) const {
  lmx::c_xml_writer writer(os);
  return m_Choice.marshal(writer, true);
}

}  // namespace vexaov
