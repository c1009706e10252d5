#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/Plugin.h"
#include "nexus.parser/MSEO_Translator.h"
#include "nexus.parser/NexusFieldFormat.h"
#include "nexus.parser/NexusMessage.h"

namespace vexaov {

using NexusMessageList = std::vector<std::shared_ptr<NexusMessage>>;

// Turns the bytes of one Nexus trace source into messages split into named fields by the message description.
// Carries up to three bytes between calls (the stream is taken in 32-bit words) and the translator's unfinished
// message; a message that straddles calls is split in the call that completes it.
class NexusParser : public Plugin, private Nexus::MessageSink {
 public:
  // Reads the description at `descriptionPath` (may be null); on any error the source table stays empty and every
  // message comes out unparsed.
  explicit NexusParser(const char* descriptionPath);

  void setConfig(std::shared_ptr<Configuration> configuration) override;

  // Bits 0 to 5, respectively 6 to 9 moved down to 0 to 3, of the first packet, at the packet's width.
  virtual FixedBitset getTCode(const Nexus::PacketList& packets) const;
  virtual FixedBitset getSrcId(const Nexus::PacketList& packets) const;

  // Appends one message per Nexus message these bytes complete, in stream order. Flags bit 0 reverses the bytes
  // of every 32-bit word. With `inhibitSourceId` the stream carries no source field: fields named "SRC" are skipped
  // and `encoderSourceId` chooses the description source and is every parsed message's source id. Returns 0.
  int parseMessages(const std::uint8_t* data, std::uint32_t length, unsigned flags, NexusMessageList& messages,
                    bool inhibitSourceId, std::uint32_t encoderSourceId = 0);
  // Forgets all partial input; the description stays.
  void reset();

  // The result of reading the description: 0, or the code of the first error (1 when there was no path).
  int descriptionStatus() const { return m_DescriptionStatus; }
  const Nexus::SourceTable& sourceTable() const { return m_Sources; }
  const std::string& traceVersion() const { return m_TraceVersion; }
  const std::string& processorFamily() const { return m_ProcessorFamily; }

 private:
  void onMessage(const Nexus::PacketList& packets) override;
  void split(const Nexus::PacketList& packets, NexusMessage& message, bool inhibitSourceId,
             std::uint32_t encoderSourceId);
  // The message name and the names of the fields of `spec` whose bits are set in `included` (the first 64
  // fields), made once per combination.
  std::shared_ptr<const NexusMessage::Layout> layoutOf(const Nexus::MsgSpec& spec, std::uint64_t included);
  const Nexus::TCodeTable* chooseSource(unsigned tcode, std::uint32_t sourceId) const;

  std::vector<std::uint8_t> m_Carry;
  std::shared_ptr<Nexus::NexusEncapTranslator> m_Translator;
  std::string m_TraceVersion;
  std::string m_ProcessorFamily;
  Nexus::SourceTable m_Sources;
  int m_DescriptionStatus = 1;
  // Reused between calls: the bytes handed to the translator.
  std::vector<std::uint8_t> m_Prepared;
  // The call in progress: where completed messages go and the source settings they are split with.
  NexusMessageList* m_Output = nullptr;
  bool m_InhibitSourceId = false;
  std::uint32_t m_EncoderSourceId = 0;
  struct NamesKey {
    const Nexus::MsgSpec* spec;
    std::uint64_t included;
    bool operator==(const NamesKey& other) const { return spec == other.spec && included == other.included; }
  };
  struct NamesKeyHash {
    std::size_t operator()(const NamesKey& key) const {
      return std::hash<const void*>()(key.spec) ^ (key.included * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<NamesKey, std::shared_ptr<const NexusMessage::Layout>, NamesKeyHash> m_Layouts;
  // The layout used last for each TCODE: most messages of one type hold the same fields.
  struct RecentLayout {
    NamesKey key{nullptr, 0};
    std::shared_ptr<const NexusMessage::Layout> layout;
  };
  RecentLayout m_Recent[64];
  // TCODEs whose missing description was already reported.
  std::bitset<64> m_ReportedTCodes;
};

}  // namespace vexaov
