/*
 * Feeds trace bytes through the translator and splits each completed message by the description.
 * parseMessages keeps the stream aligned to 32-bit words and sets per-call state; the translator
 * calls onMessage, which runs split and turns any exception into an unparsed message. split picks
 * a TCODE table with chooseSource, cuts fields from the low end of each packet in description
 * order and takes shared field-name layouts from layoutOf. Carried bytes, translator state, layout
 * caches and reported TCODEs persist across calls; m_Output is set only during parseMessages.
 */
#include "nexus.parser/NexusParser.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/Exception.h"
#include "common/Log.h"
#include "nexus.parser/NexusDescriptionXml.h"

namespace vexaov {

namespace {

Log s_Log("vexa.ov.nexus.parser");

std::string hexText(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

// The low `n` bits of `packet` as a bit set of width n (zeros above what the packet holds).
FixedBitset lowBits(const FixedBitset& packet, std::uint32_t n) {
  if (n <= 64) return FixedBitset(n, packet.lowWord());
  FixedBitset value(packet);
  value.resize(n);
  return value;
}

}  // namespace

NexusParser::NexusParser(const char* descriptionPath) : m_Translator(std::make_shared<Nexus::MSEO_Translator>()) {
  // With no path the status stays 1 and the table empty, so split throws for every message and
  // each comes out unparsed.
  if (!descriptionPath) return;
  nexus_field_spec::c_NexusSources document;
  m_DescriptionStatus = document.unmarshal(descriptionPath);
  if (m_DescriptionStatus == lmx::ELMX_OK) m_Sources = Nexus::buildSourceTable(document);
}

void NexusParser::setConfig(std::shared_ptr<Configuration> configuration) {
  Plugin::setConfig(configuration);
  // Items are read in the order block, version, family; the first one missing is logged and stops
  // the rest, leaving values already read in place.
  if (!configuration) return;
  auto block = configuration->getConfigBlock("General config");
  if (!block) {
    s_Log.Get("[applyConfig]: missing General config block", logERROR);
    return;
  }
  auto version = std::dynamic_pointer_cast<StringAttribute>(block->getConfigAttribute("Nexus Trace Version"));
  if (!version) {
    s_Log.Get("[applyConfig]: missing 'Nexus Trace Version' attr", logERROR);
    return;
  }
  m_TraceVersion = version->getValue(false);
  auto family = std::dynamic_pointer_cast<StringAttribute>(block->getConfigAttribute("Processor Family"));
  if (!family) {
    s_Log.Get("[applyConfig]: missing 'Processor Family' attr", logERROR);
    return;
  }
  m_ProcessorFamily = family->getValue(false);
}

FixedBitset NexusParser::getTCode(const Nexus::PacketList& packets) const {
  const FixedBitset& first = packets.at(0);
  // packets.at(0) throws std::out_of_range on an empty list, which onMessage turns into an
  // unparsed message.
  return first & FixedBitset(first.size(), 0x3F);
}

FixedBitset NexusParser::getSrcId(const Nexus::PacketList& packets) const {
  const FixedBitset& first = packets.at(0);
  // Example: first packet 0x2C5 gives TCODE 0x05 and source id (0x2C5 & 0x3C0) >> 6 = 0xB.
  FixedBitset id = first & FixedBitset(first.size(), 0x3C0);
  id >>= 6;
  return id;
}

int NexusParser::parseMessages(const std::uint8_t* data, std::uint32_t length, unsigned flags,
                               NexusMessageList& messages, bool inhibitSourceId, std::uint32_t encoderSourceId) {
  // The swap moves the carried bytes to the front of m_Prepared and hands its old, cleared buffer
  // to m_Carry for reuse.
  m_Prepared.clear();
  m_Prepared.swap(m_Carry);
  if (data && length) m_Prepared.insert(m_Prepared.end(), data, data + length);
  // Example: 2 carried bytes plus 7 new make 9; 8 go to the translator and 1 is carried to the
  // next call.
  const std::size_t whole = m_Prepared.size() - m_Prepared.size() % 4;
  m_Carry.assign(m_Prepared.begin() + static_cast<std::ptrdiff_t>(whole), m_Prepared.end());
  m_Prepared.resize(whole);
  if (whole == 0) return 0;
  if (flags & 1u) {
    for (std::size_t i = 0; i < whole; i += 4) {
      std::swap(m_Prepared[i], m_Prepared[i + 3]);
      std::swap(m_Prepared[i + 1], m_Prepared[i + 2]);
    }
  }
  m_Output = &messages;
  m_InhibitSourceId = inhibitSourceId;
  m_EncoderSourceId = encoderSourceId;
  // The translator calls onMessage for each message it completes, so m_Output and the source
  // settings must be set before and are cleared after.
  m_Translator->translate(m_Prepared.data(), m_Prepared.data() + whole, static_cast<Nexus::MessageSink&>(*this));
  m_Output = nullptr;
  return 0;
}

void NexusParser::onMessage(const Nexus::PacketList& packets) {
  auto message = std::make_shared<NexusMessage>();
  try {
    split(packets, *message, m_InhibitSourceId, m_EncoderSourceId);
    // Reached also when the TCODE had no description: such a message counts as parsed but has no
    // fields.
    message->m_Parsed = true;
  } catch (const std::exception& e) {
    // Only this message stays unsplit: its packets stand in for its fields.
    message->m_Parsed = false;
    // split may have pushed some fields before throwing; replacing them with the packets leaves
    // one consistent raw message.
    message->m_Fields = packets;
    message->m_Layout.reset();
    message->m_Error = e.what();
  }
  m_Output->push_back(std::move(message));
}

void NexusParser::reset() {
  m_Translator->reset();
  m_Carry.clear();
}

const Nexus::TCodeTable* NexusParser::chooseSource(unsigned tcode, std::uint32_t sourceId) const {
  // Sources are visited in ascending id order: the first that describes TCODE 1 wins, else the
  // lowest id; split has already checked that the table is not empty.
  if (tcode == 1) {
    // Device identification is looked up across all sources.
    for (const auto& source : m_Sources)
      if (source.second->count(1)) return source.second.get();
    return m_Sources.begin()->second.get();
  }
  auto catchAll = m_Sources.find(Nexus::kCatchAllSource);
  if (catchAll != m_Sources.end()) return catchAll->second.get();
  auto exact = m_Sources.find(sourceId);
  if (exact != m_Sources.end()) return exact->second.get();
  // Mask match example: source id 0x4 with mask 0xC on any of its messages serves stream id 0x5,
  // since 0x5 & 0xC = 0x4.
  for (const auto& source : m_Sources) {
    for (const auto& spec : *source.second) {
      const std::uint32_t mask = spec.second.sourceMask;
      if (mask != 0 && (sourceId & mask) == source.first) return source.second.get();
    }
  }
  throw Exception(__FILE__, __LINE__,
                  "Error: Unknown source id 0x" + hexText(sourceId) +
                      " - can't identify the message structure specifications.");
}

void NexusParser::split(const Nexus::PacketList& packets, NexusMessage& message, bool inhibitSourceId,
                        std::uint32_t encoderSourceId) {
  if (m_Sources.empty()) {
    VEXAOV_THROW("Error: no message format specifiers have been defined, check if the specification xml file exists.");
  }
  message.m_EncoderSourceId = encoderSourceId;
  const unsigned tcode = getTCode(packets).to_ulong();
  const std::uint32_t sourceId = inhibitSourceId ? encoderSourceId : getSrcId(packets).to_ulong();
  const Nexus::TCodeTable* source = chooseSource(tcode, sourceId);

  auto spec = source->find(static_cast<Nexus::NexusTCode>(tcode));
  if (spec == source->end()) {
    // The message stays without name and fields (so its TCODE reads 64); the missing description is reported
    // once per TCODE.
    if (!m_ReportedTCodes.test(tcode)) {
      m_ReportedTCodes.set(tcode);
      s_Log.Get("Error: Unknown tcode 0x" + hexText(tcode) + " - can't identify the message structure specifications.",
                logERROR);
    }
    return;
  }

  const Nexus::MsgSpec& msgSpec = spec->second;
  message.m_Fields.reserve(msgSpec.fields.size());
  FixedBitset current = packets.at(0);
  std::size_t packetIndex = 0;
  std::uint64_t included = 0;
  std::vector<std::string> longNames;  // only for descriptions of more than 64 fields
  // Above 64 fields the mask cannot hold every field, so names are collected per message and no
  // cached layout is used.
  const bool manyFields = msgSpec.fields.size() > 64;
  for (std::size_t f = 0; f < msgSpec.fields.size(); ++f) {
    const Nexus::FieldSpec& field = *msgSpec.fields[f];
    // getSize sees only the fields extracted so far, indexed in extraction order, which shifts
    // after any skipped field.
    const std::uint32_t size = field.getSize(&message);
    // A zero-width field, like a skipped SRC field below, is left out before the boundary check,
    // so it never moves on to the next packet.
    if (size == 0) continue;
    if (inhibitSourceId &&
        (f < 64 ? ((msgSpec.sourceFields >> f) & 1u) != 0 : field.getName() == "SRC"))
      continue;
    if (manyFields) longNames.push_back(field.getName());
    else included |= std::uint64_t(1) << f;

    const unsigned left = current.size();
    FixedBitset value;
    if (size == Nexus::kRestOfPacket) {
      value = std::move(current);
      current = FixedBitset();
    } else {
      // Only fixed-length fields must fit; a shorter one is zero-filled, e.g. 10 bits left and
      // size 16 give a 16-bit value and an empty current.
      if (field.isFixedLength() && left < size) {
        throw Exception(__FILE__, __LINE__,
                        "Error: Invalid Nexus packet - not enough data in this packet for the current field. bits 0x" +
                            hexText(left) + " expected field size 0x" + hexText(size));
      }
      value = lowBits(current, size);
      current >>= size;
      current.resize(size < left ? left - size : 0);
    }
    bool last = false;
    if (field.isPacketBoundary(sourceId)) {
      // At the last packet's boundary the field is still stored and the remaining fields are
      // dropped.
      if (++packetIndex >= packets.size()) last = true;
      else current = packets[packetIndex];
    }
    message.m_Fields.push_back(std::move(value));
    if (last) break;
  }
  message.m_Layout = manyFields ? std::make_shared<const NexusMessage::Layout>(
                                      NexusMessage::Layout{msgSpec.name, std::move(longNames)})
                                : layoutOf(msgSpec, included);
}

std::shared_ptr<const NexusMessage::Layout> NexusParser::layoutOf(const Nexus::MsgSpec& spec,
                                                                  std::uint64_t included) {
  // The spec's address works as a key because m_Sources is only assigned in the constructor.
  const NamesKey key{&spec, included};
  const unsigned tcode = spec.tcode & 63u;
  // One-entry cache per TCODE skips the hash lookup when a message type repeats with the same
  // fields.
  if (m_Recent[tcode].key == key) return m_Recent[tcode].layout;
  auto& layout = m_Layouts[key];
  m_Recent[tcode].key = key;
  if (!layout) {
    NexusMessage::Layout made{spec.name, {}};
    for (std::size_t f = 0; f < spec.fields.size() && f < 64; ++f)
      if ((included >> f) & 1u) made.fieldNames.push_back(spec.fields[f]->getName());
    layout = std::make_shared<const NexusMessage::Layout>(std::move(made));
  }
  m_Recent[tcode].layout = layout;
  return layout;
}

}  // namespace vexaov
