// Element classes of the Nexus message description: per trace source, every message type (TCODE) with its fields
// in transmission order, on the XML binding runtime of common/xml. The document is only read, never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/xml/LmxBinding.h"

namespace nexus_field_spec {

// A size rule of a field: when the already extracted field FieldIndex equals FieldValueEquals, the field is Size
// bits wide; nested rules refine it.
class c_ConditionalSizeType {
 public:
  c_ConditionalSizeType() = default;
  virtual ~c_ConditionalSizeType() = default;

  const std::string& get_condition() const { return m_condition; }
  bool isset_condition() const { return m_conditionSet; }
  std::uint32_t get_FieldIndex() const { return m_FieldIndex; }
  void set_FieldIndex(std::uint32_t value) { m_FieldIndex = value; }
  std::uint32_t get_FieldValueEquals() const { return m_FieldValueEquals; }
  void set_FieldValueEquals(std::uint32_t value) { m_FieldValueEquals = value; }
  std::uint32_t get_Size() const { return m_Size; }
  void set_Size(std::uint32_t value) { m_Size = value; }
  std::size_t size_ConditionalSize() const { return m_ConditionalSize.size(); }
  const c_ConditionalSizeType& get_ConditionalSize(std::size_t index) const { return m_ConditionalSize.get(index); }

  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);

 private:
  std::string m_condition;
  bool m_conditionSet = false;
  std::uint32_t m_FieldIndex = 0;
  std::uint32_t m_FieldValueEquals = 0;
  std::uint32_t m_Size = 0;
  lmx::c_owned_list<c_ConditionalSizeType> m_ConditionalSize;
};

// One field of a message.
class c_FieldSpecType {
 public:
  c_FieldSpecType() = default;
  virtual ~c_FieldSpecType() = default;

  const std::string& get_Name() const { return m_Name; }
  void set_Name(const std::string& value) { m_Name = value; }
  std::uint32_t get_Size() const { return m_Size; }
  void set_Size(std::uint32_t value) { m_Size = value; }
  bool get_FixedLength() const { return m_FixedLength; }
  void set_FixedLength(bool value) { m_FixedLength = value; }
  bool get_PacketBoundary() const { return m_PacketBoundary; }
  void set_PacketBoundary(bool value) { m_PacketBoundary = value; }
  std::size_t size_ConditionalSize() const { return m_ConditionalSize.size(); }
  const c_ConditionalSizeType& get_ConditionalSize(std::size_t index) const { return m_ConditionalSize.get(index); }

  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);

 private:
  std::string m_Name;
  std::uint32_t m_Size = 0;
  bool m_FixedLength = false;
  bool m_PacketBoundary = false;
  lmx::c_owned_list<c_ConditionalSizeType> m_ConditionalSize;
};

// One message type of a source.
class c_NexusMessageType {
 public:
  c_NexusMessageType() = default;
  virtual ~c_NexusMessageType() = default;

  const std::string& get_MessageName() const { return m_MessageName; }
  std::uint8_t get_TCODE() const { return m_TCODE; }
  std::size_t size_FieldSpecs() const { return m_FieldSpecs.size(); }
  const c_FieldSpecType& get_FieldSpecs(std::size_t index) const { return m_FieldSpecs.get(index); }

  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);

 private:
  std::string m_MessageName;
  std::uint8_t m_TCODE = 0;
  lmx::c_owned_list<c_FieldSpecType> m_FieldSpecs;
};

// The messages of one trace source (or group of sources).
class c_NexusSourceType {
 public:
  c_NexusSourceType() = default;
  virtual ~c_NexusSourceType() = default;

  std::uint32_t get_SourceId() const { return m_SourceId; }
  const std::string& get_SourceName() const { return m_SourceName; }
  std::uint32_t get_SourceMask() const { return m_SourceMask; }
  bool isset_SourceMask() const { return m_SourceMaskSet; }
  std::size_t size_NexusMessage() const { return m_NexusMessage.size(); }
  const c_NexusMessageType& get_NexusMessage(std::size_t index) const { return m_NexusMessage.get(index); }

  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);

 private:
  std::uint32_t m_SourceId = 0;
  std::string m_SourceName;
  std::uint32_t m_SourceMask = 0;
  bool m_SourceMaskSet = false;
  lmx::c_owned_list<c_NexusMessageType> m_NexusMessage;
};

class c_NexusSourcesType {
 public:
  c_NexusSourcesType() = default;
  virtual ~c_NexusSourcesType() = default;

  const std::string& get_Version() const { return m_Version; }
  std::size_t size_NexusSource() const { return m_NexusSource.size(); }
  const c_NexusSourceType& get_NexusSource(std::size_t index) const { return m_NexusSource.get(index); }

  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);

 private:
  std::string m_Version;
  lmx::c_owned_list<c_NexusSourceType> m_NexusSource;
};

// The document: root element NexusSources.
class c_NexusSources : public c_NexusSourcesType {
 public:
  c_NexusSources() = default;
  static const char* element_name() { return "NexusSources"; }

  using c_NexusSourcesType::unmarshal;
  // From a file: 1 when it cannot be opened, else 0 or the code of the first error.
  lmx::elmx_error unmarshal(const char* file_name) { return lmx::unmarshal(this, file_name); }
  lmx::elmx_error unmarshal(const char* data, std::size_t length) { return lmx::unmarshal(this, data, length); }
  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader) { return lmx::read_root(reader, *this, element_name()); }
};

}  // namespace nexus_field_spec
