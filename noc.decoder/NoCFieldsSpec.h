// Element classes of the NoC description: the bit widths of packet fields, the names of probes and flows, and the
// apertures that map flows to local addresses. Read-only: the system never writes this format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/xml/LmxBinding.h"

namespace NOC {
namespace spec {

// An attribute value with its is-set flag.
struct c_text {
  std::string value;
  bool set = false;
};

}  // namespace spec
}  // namespace NOC

#define NOC_SPEC_ATTRIBUTE(attr)                                          \
 public:                                                                  \
  const std::string& get_##attr() const { return m_##attr.value; }        \
  bool isset_##attr() const { return m_##attr.set; }                      \
  void set_##attr(const std::string& value) { m_##attr = {value, true}; } \
                                                                          \
 private:                                                                 \
  NOC::spec::c_text m_##attr;

// A child list: its size and an indexed accessor that first appends empty elements up to the index.
#define NOC_SPEC_LIST(cls, child)                                          \
 public:                                                                   \
  std::size_t size_##child() const { return m_##child.size(); }            \
  cls& get_##child(std::size_t index) { return m_##child.get_grow(index); } \
                                                                           \
 private:                                                                  \
  lmx::c_owned_list<cls> m_##child;

#define NOC_SPEC_ELEMENT(cls)                                            \
 public:                                                                 \
  cls() = default;                                                       \
  cls(const cls&) = default;                                             \
  cls& operator=(const cls&) = default;                                  \
  virtual ~cls() = default;                                              \
  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);

class c_field {
  NOC_SPEC_ELEMENT(c_field)
  NOC_SPEC_ATTRIBUTE(name)
  NOC_SPEC_ATTRIBUTE(start)
  NOC_SPEC_ATTRIBUTE(stop)
  NOC_SPEC_ATTRIBUTE(value)
  // The digit text, blanks collapsed.
  NOC_SPEC_ATTRIBUTE(width)
 public:
  // The width as a signed 32-bit number; digit texts above 2147483647 read as 2147483647.
  std::int32_t get_width_value() const;
};

class c_fields {
  NOC_SPEC_ELEMENT(c_fields)
  NOC_SPEC_LIST(c_field, field)
};

class c_initFlow {
  NOC_SPEC_ELEMENT(c_initFlow)
  NOC_SPEC_ATTRIBUTE(name)
  NOC_SPEC_ATTRIBUTE(value)
};

class c_initFlows {
  NOC_SPEC_ELEMENT(c_initFlows)
  NOC_SPEC_ATTRIBUTE(wInitFlow)
  NOC_SPEC_LIST(c_initFlow, initFlow)
};

class c_targFlow {
  NOC_SPEC_ELEMENT(c_targFlow)
  NOC_SPEC_ATTRIBUTE(name)
  NOC_SPEC_ATTRIBUTE(value)
};

class c_targFlows {
  NOC_SPEC_ELEMENT(c_targFlows)
  NOC_SPEC_ATTRIBUTE(wTargFlow)
  NOC_SPEC_LIST(c_targFlow, targFlow)
};

class c_aperture {
  NOC_SPEC_ELEMENT(c_aperture)
  NOC_SPEC_ATTRIBUTE(initLocalAddress)
  NOC_SPEC_ATTRIBUTE(initMappingName)
  NOC_SPEC_ATTRIBUTE(initSecurityLabel)
  NOC_SPEC_ATTRIBUTE(routeId_initFlow)
  NOC_SPEC_ATTRIBUTE(routeId_rangeNb)
  NOC_SPEC_ATTRIBUTE(routeId_targFlow)
  NOC_SPEC_ATTRIBUTE(targLocalAddress)
  NOC_SPEC_ATTRIBUTE(targMappingName)
  NOC_SPEC_ATTRIBUTE(targSecurityLabel)
};

class c_apertures {
  NOC_SPEC_ELEMENT(c_apertures)
  NOC_SPEC_LIST(c_aperture, aperture)
};

class c_routeId {
  NOC_SPEC_ELEMENT(c_routeId)
  NOC_SPEC_ATTRIBUTE(wRouteId)
  NOC_SPEC_LIST(c_fields, fields)
  NOC_SPEC_LIST(c_initFlows, initFlows)
  NOC_SPEC_LIST(c_targFlows, targFlows)
  NOC_SPEC_LIST(c_apertures, apertures)
};

class c_tracePacket {
  NOC_SPEC_ELEMENT(c_tracePacket)
  NOC_SPEC_ATTRIBUTE(wHeader)
  NOC_SPEC_LIST(c_field, field)
};

class c_statPacket {
  NOC_SPEC_ELEMENT(c_statPacket)
  NOC_SPEC_ATTRIBUTE(wHeader)
  NOC_SPEC_LIST(c_field, field)
};

class c_probeId {
  NOC_SPEC_ELEMENT(c_probeId)
  NOC_SPEC_ATTRIBUTE(name)
  NOC_SPEC_ATTRIBUTE(type)
  NOC_SPEC_ATTRIBUTE(value)
};

class c_probeIds {
  NOC_SPEC_ELEMENT(c_probeIds)
  NOC_SPEC_LIST(c_probeId, probeId)
};

class c_debugOutput {
  NOC_SPEC_ELEMENT(c_debugOutput)
  NOC_SPEC_ATTRIBUTE(name)
  NOC_SPEC_ATTRIBUTE(type)
  NOC_SPEC_LIST(c_tracePacket, tracePacket)
  NOC_SPEC_LIST(c_statPacket, statPacket)
  NOC_SPEC_LIST(c_probeIds, probeIds)
};

class c_observers {
  NOC_SPEC_ELEMENT(c_observers)
  NOC_SPEC_ATTRIBUTE(type)
  NOC_SPEC_LIST(c_routeId, routeId)
  NOC_SPEC_LIST(c_debugOutput, debugOutput)
};

// The root. Outcome codes of reading a file: 0 read, 1 cannot be opened, 3 an attribute twice, 10 unknown or
// misplaced child, 16 root is not "NoC" in no namespace, 25 required attribute missing, 28 attribute value cannot
// be read, 35 "width" not a digit string, 39 attribute the element does not have; other codes are XML syntax errors.
class c_NoC {
  NOC_SPEC_ELEMENT(c_NoC)
  NOC_SPEC_LIST(c_observers, observers)
 public:
  c_NoC(const char* fileName, int& outcome);
  // Reads a document held in memory, with the same outcome codes.
  c_NoC(const char* data, std::size_t length, int& outcome);
};

#undef NOC_SPEC_ELEMENT
#undef NOC_SPEC_LIST
#undef NOC_SPEC_ATTRIBUTE
