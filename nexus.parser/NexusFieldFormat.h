// The message description as the parser uses it: per source id, per TCODE, the message name and the ordered field
// formats, each of which tells its size from the fields already extracted for the message at hand.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nexus_field_spec {
class c_NexusSources;
class c_ConditionalSizeType;
}  // namespace nexus_field_spec

namespace vexaov {
class NexusMessage;
class FixedBitset;
}  // namespace vexaov

namespace Nexus {

using NexusTCode = std::uint8_t;

// A size rule: when the extracted field FieldIndex equals FieldValueEquals the field is Size bits wide; nested
// rules refine that result.
struct ConditionalSize {
  std::uint32_t FieldIndex = 0;
  std::uint32_t FieldValueEquals = 0;
  std::uint32_t Size = 0;
  std::vector<ConditionalSize> nested;

  static ConditionalSize fromXml(const nexus_field_spec::c_ConditionalSizeType& element);
};

// Size of a field that takes all remaining bits of the current packet.
constexpr std::uint32_t kRestOfPacket = 0xFFFFFFFFu;

class FieldSpec {
 public:
  virtual ~FieldSpec() = default;
  // The field's width in bits for the message built so far (may be null).
  virtual std::uint32_t getSize(const vexaov::NexusMessage* message) const = 0;
  virtual bool isPacketBoundary(std::uint32_t sourceId) const = 0;
  virtual bool isFixedLength() const = 0;
  virtual const std::string& getName() const = 0;
};

class XmlFieldSpec : public FieldSpec {
 public:
  XmlFieldSpec(bool packetBoundary, bool fixedLength, std::uint32_t size, std::string name,
               std::vector<ConditionalSize> rules);

  // Top-level rules in order; the last that applies wins, refined by its nested rules. A rule whose field has a
  // set bit between 32 and 63 throws std::overflow_error.
  std::uint32_t getSize(const vexaov::NexusMessage* message) const override;
  bool isPacketBoundary(std::uint32_t) const override { return m_PacketBoundary; }
  bool isFixedLength() const override { return m_FixedLength; }
  const std::string& getName() const override { return m_Name; }

  // Applies `rule` when its field matches, then every rule nested in it whether or not it matched.
  static void applyNestedCondition(const vexaov::NexusMessage& message, const ConditionalSize& rule,
                                   std::uint32_t& size);

 private:
  bool m_PacketBoundary;
  bool m_FixedLength;
  std::uint32_t m_Size;
  std::string m_Name;
  std::vector<ConditionalSize> m_Rules;
};

struct MsgSpec {
  NexusTCode tcode = 0;
  std::uint32_t sourceMask = 0;
  std::string name;
  std::vector<std::shared_ptr<FieldSpec>> fields;
  // Bit i set when field i is named "SRC" (fields from 64 on are compared by name).
  std::uint64_t sourceFields = 0;
};

using TCodeTable = std::map<NexusTCode, MsgSpec>;
// Ordered by source id: lookups that search depend on the ascending order.
using SourceTable = std::map<std::uint32_t, std::shared_ptr<TCodeTable>>;

// Source id of a source that serves every message but TCODE 1.
constexpr std::uint32_t kCatchAllSource = 0xFFFFFFFFu;

// Builds the table from a document read without error. A later source with the same id replaces the earlier one,
// a later message with the same TCODE in one source replaces the earlier one, TCODEs from 64 on are dropped.
SourceTable buildSourceTable(const nexus_field_spec::c_NexusSources& document);

}  // namespace Nexus
