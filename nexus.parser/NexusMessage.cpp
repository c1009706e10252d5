/*
 * Implements the read side of NexusMessage: name and field lookups through the shared layout, the
 * source id, TCODE and timestamp accessors, and the text dump. A parsed message answers from its
 * fields and layout; an unparsed one holds raw packets, so its source id and TCODE are cut from
 * the first packet's low bits.
 */
#include "nexus.parser/NexusMessage.h"

#include <cstdio>

#include "common/Log.h"

namespace vexaov {

namespace {

Log s_Log("vexa.ov.nexus.common");

// Shared empty objects, so the accessors can return references even when a message has no layout
// or no such field.
const FixedBitset kNoField;
const std::vector<std::string> kNoNames;
const std::string kNoName;

// Bits `first` to `first + width - 1` of the first packet (the packet is at least 64 bits in its low word).
std::uint32_t rawBits(const FixedBitset& packet, unsigned first, unsigned width) {
  // The mask needs a width below 64; for bits 6 to 11 it is (1 << 6) - 1 = 0x3F applied after
  // shifting right by 6.
  return static_cast<std::uint32_t>((packet.lowWord() >> first) & ((std::uint64_t(1) << width) - 1));
}

}  // namespace

const std::vector<std::string>& NexusMessage::fieldNames() const { return m_Layout ? m_Layout->fieldNames : kNoNames; }

const std::string& NexusMessage::name() const { return m_Layout ? m_Layout->name : kNoName; }

const FixedBitset* NexusMessage::findFieldByName(const std::string& name, unsigned expectedIndex) const {
  const std::vector<std::string>& names = fieldNames();
  if (!m_Parsed || name.empty() || names.size() != m_Fields.size()) return nullptr;
  // Fast path at the expected position; fields skipped during splitting move later names down,
  // which the scan below catches.
  if (expectedIndex < m_Fields.size() && names[expectedIndex] == name) return &m_Fields[expectedIndex];
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != name) continue;
    if (s_Log.isEnabled(logWARNING)) {
      s_Log.Get("Field name \"" + name + "\" found at idx " + std::to_string(i) + " instead of " +
                    std::to_string(expectedIndex),
                logWARNING);
    }
    return &m_Fields[i];
  }
  return nullptr;
}

const FixedBitset& NexusMessage::getFieldByName(const std::string& name, unsigned expectedIndex) const {
  const FixedBitset* field = findFieldByName(name, expectedIndex);
  return field ? *field : kNoField;
}

int NexusMessage::getSrcId() const {
  if (m_Parsed) {
    const std::vector<std::string>& names = fieldNames();
    for (std::size_t i = 0; i < names.size() && i < m_Fields.size(); ++i)
      if (names[i] == "SRC") return static_cast<int>(m_Fields[i].to_ulong());
    // A parsed message without an SRC field, including one left without fields because its TCODE
    // had no description, reports the encoder id.
    return static_cast<int>(m_EncoderSourceId);
  }
  if (m_Fields.empty()) return -1;
  return static_cast<int>(rawBits(m_Fields[0], 6, 6));
}

unsigned NexusMessage::getTCode() const {
  // 64 lies outside the six-bit TCODE range, so it cannot be mistaken for a real code.
  if (m_Fields.empty()) return 64;
  if (m_Parsed) return m_Fields[0].to_ulong();
  return rawBits(m_Fields[0], 0, 6);
}

std::uint64_t NexusMessage::getTimestamp() const {
  const std::vector<std::string>& names = fieldNames();
  if (!m_Parsed || m_Fields.size() <= 2 || names.size() != m_Fields.size() || names.back() != "TSTAMP") return 0;
  return m_Fields.back().lowWord();
}

void NexusMessage::print(std::ostream& out, std::uint64_t& index, bool header) const {
  if (header) out << "Message " << index << ": " << (m_Parsed ? name() : std::string("unknown")) << '\n';
  char text[24];
  const std::vector<std::string>& names = fieldNames();
  for (std::size_t i = 0; i < m_Fields.size(); ++i) {
    const FixedBitset& field = m_Fields[i];
    const unsigned size = field.size();
    out << (m_Parsed && i < names.size() ? names[i] : std::string("unknown")) << ", len = " << size
        << ", data = 0x";
    if (size <= 32) {
      const std::uint32_t value = static_cast<std::uint32_t>(field.lowWord());
      std::snprintf(text, sizeof text, "%x", value);
      out << text << " (" << value << ")";
    } else {
      // 64-bit groups, most significant first; group g holds bits 64g to 64g + 63.
      const std::vector<std::uint32_t>& words = field.overflowWords();
      // Example: a 100-bit field has two groups; group 1 joins overflow words 0 and 1 (low word
      // first), then group 0 is the low word, each printed as 16 hex digits.
      const unsigned groups = (size + 63) / 64;
      for (unsigned g = groups; g-- > 0;) {
        std::uint64_t group = field.lowWord();
        if (g > 0) {
          const std::size_t w = 2 * (g - 1);
          // Overflow words beyond the stored ones read as 0, so every group still prints full
          // width.
          group = (w < words.size() ? words[w] : 0u) |
                  (std::uint64_t(w + 1 < words.size() ? words[w + 1] : 0u) << 32);
        }
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(group));
        out << text;
      }
    }
    out << '\n';
  }
  // Only a message that failed to split carries error text.
  if (!m_Error.empty()) out << m_Error << '\n';
}

}  // namespace vexaov
