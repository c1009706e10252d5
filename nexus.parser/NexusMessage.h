#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "analysisdata/FixedBitset.h"

namespace vexaov {

class NexusParser;

// One Nexus message as the parser hands it on: split into named fields by the message description (parsed), or,
// when splitting failed, the raw packets with the error text. Held through a shared pointer.
class NexusMessage {
 public:
  NexusMessage() = default;
  // A parsed message with these fields (decoders' tests build their messages this way).
  NexusMessage(std::string name, std::vector<std::string> fieldNames, std::vector<FixedBitset> fields,
               std::uint32_t encoderSourceId = 0)
      : m_Fields(std::move(fields)),
        m_Layout(std::make_shared<const Layout>(Layout{std::move(name), std::move(fieldNames)})),
        m_Parsed(true),
        m_EncoderSourceId(encoderSourceId) {}

  // The field of that name, looked up first at `expectedIndex`, then from index 0 (with a warning naming both
  // places). A name the message lacks, and any name of an unparsed message, gives an empty bit set.
  const FixedBitset& getFieldByName(const std::string& name, unsigned expectedIndex) const;
  // The same lookup; nullptr when the message has no field of that name.
  const FixedBitset* findFieldByName(const std::string& name, unsigned expectedIndex) const;

  // Parsed: the field named "SRC", or the source's encoder id when the message has none. Raw: bits 6 to 11 of the
  // first packet; -1 without fields.
  int getSrcId() const;
  // 64 without fields; parsed: field 0; raw: bits 0 to 5 of the first packet.
  unsigned getTCode() const;
  // The last field when it is named "TSTAMP" (a parsed message of more than two fields), all 64 low bits; else 0.
  std::uint64_t getTimestamp() const;
  bool isParsed() const { return m_Parsed; }

  // The text dump: a header line when `header` is set, one line per field, then the error text.
  void print(std::ostream& out, std::uint64_t& index, bool header) const;

  const std::vector<FixedBitset>& fields() const { return m_Fields; }
  const std::vector<std::string>& fieldNames() const;
  const std::string& name() const;
  const std::string& error() const { return m_Error; }

 private:
  friend class NexusParser;

  // The message name and the field names, shared by all messages of one description entry that hold the same
  // fields; empty when the message has neither.
  struct Layout {
    std::string name;
    std::vector<std::string> fieldNames;
  };

  std::vector<FixedBitset> m_Fields;
  std::shared_ptr<const Layout> m_Layout;
  bool m_Parsed = false;
  std::string m_Error;
  // Source id of a parsed message that carries no "SRC" field: the source's trace encoder id.
  std::uint32_t m_EncoderSourceId = 0;
};

}  // namespace vexaov
