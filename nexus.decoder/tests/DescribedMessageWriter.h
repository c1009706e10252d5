// Writes Nexus bytes for a message of a description entry: each field's value from a callback, packed low bits
// first into the packets the description cuts, then MSEO-framed. The TQPU description holds every field the data,
// status, error, watchpoint, timestamp, performance and task analyzers read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "nexus.parser/NexusFieldFormat.h"
#include "nexus.parser/tests/NexusStreamWriter.h"

namespace nexus_test {

inline std::string tqpuDescription() { return std::string(KT9_SOURCE_DIR) + "/nexus.decoder/tests/data/tqpu_messages.xml"; }

// `valueOf(name, width)` gives each field but TCODE, which is the entry's own; values are cut to their width.
template <class ValueOf>
void writeDescribedMessage(std::vector<std::uint8_t>& out, const Nexus::MsgSpec& spec, ValueOf&& valueOf) {
  std::vector<PacketBits> packets;
  std::uint64_t packet = 0;
  unsigned width = 0;
  for (const auto& field : spec.fields) {
    const unsigned size = field->getSize(nullptr);
    std::uint64_t value = field->getName() == "TCODE" ? spec.tcode : valueOf(field->getName(), size);
    if (size < 64) value &= (std::uint64_t(1) << size) - 1;
    packet |= width < 64 ? value << width : 0;
    width += size;
    if (field->isPacketBoundary(0)) {
      packets.push_back({packet, width});
      packet = 0;
      width = 0;
    }
  }
  if (width != 0) packets.push_back({packet, width});
  writeMessage(out, packets);
}

}  // namespace nexus_test
