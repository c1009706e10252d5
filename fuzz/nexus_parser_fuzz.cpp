// Random Nexus streams in random pieces through the parser with the N-Trace description and with one that has a
// source field and nested size rules, under random flags, source-id settings and resets. No message may be longer
// than the translator's cap, and every message must answer its accessors and print.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "nexus.parser/NexusParser.h"

namespace {

const char kRulesDescription[] =
    "<NexusSources><Version>1</Version>"
    "<NexusSource><SourceId>1</SourceId><SourceName>A</SourceName><SourceMask>3</SourceMask>"
    "<NexusMessage><MessageName>M</MessageName><TCODE>3</TCODE>"
    "<FieldSpecs><Name>TCODE</Name><Size>6</Size><FixedLength>true</FixedLength><PacketBoundary>false</PacketBoundary></FieldSpecs>"
    "<FieldSpecs><Name>SRC</Name><Size>4</Size><FixedLength>true</FixedLength><PacketBoundary>false</PacketBoundary></FieldSpecs>"
    "<FieldSpecs><Name>W</Name><Size>40</Size><FixedLength>false</FixedLength><PacketBoundary>true</PacketBoundary></FieldSpecs>"
    "<FieldSpecs><Name>V</Name><Size>70</Size><FixedLength>false</FixedLength><PacketBoundary>false</PacketBoundary>"
    "<ConditionalSize><FieldIndex>1</FieldIndex><FieldValueEquals>1</FieldValueEquals><Size>4294967295</Size>"
    "<ConditionalSize><FieldIndex>2</FieldIndex><FieldValueEquals>0</FieldValueEquals><Size>0</Size></ConditionalSize>"
    "</ConditionalSize></FieldSpecs>"
    "<FieldSpecs><Name>TSTAMP</Name><Size>4294967295</Size><FixedLength>false</FixedLength><PacketBoundary>true</PacketBoundary></FieldSpecs>"
    "</NexusMessage></NexusSource></NexusSources>";

std::string rulesDescriptionPath() {
  static const std::string path = [] {
    const std::string file = "/tmp/kt9-nexus-fuzz-" + std::to_string(getpid()) + ".xml";
    std::ofstream(file) << kRulesDescription;
    return file;
  }();
  return path;
}

// `exactFields`: every fixed field of the description is fixed-length, so a parsed message's fields hold no more
// bits than its packets.
void check(const vexaov::NexusMessage& message, bool exactFields) {
  std::uint64_t bits = 0;
  for (const auto& field : message.fields()) bits += field.size();
  if ((exactFields || !message.isParsed()) && bits > 6 * Nexus::MSEO_Translator::kMaxMessageBytes) std::abort();
  (void)message.getTCode();
  (void)message.getTimestamp();
  (void)message.findFieldByName("TSTAMP", 0xFFFFFFFFu);
  try {
    (void)message.getSrcId();
  } catch (const std::overflow_error&) {
    // A wide source field is the description's business.
  }
  std::ostringstream out;
  std::uint64_t index = 0;
  message.print(out, index, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexaov::NexusParser ntrace(KT9_SOURCE_DIR "/samples/quorv_parser.xml");
  static vexaov::NexusParser rules(rulesDescriptionPath().c_str());
  FuzzedDataProvider input(data, size);
  const bool useNTrace = input.ConsumeBool();
  vexaov::NexusParser& parser = useNTrace ? ntrace : rules;
  parser.reset();
  const unsigned flags = input.ConsumeIntegral<std::uint8_t>();
  bool inhibit = input.ConsumeBool();
  const std::uint32_t encoderId = input.ConsumeIntegral<std::uint32_t>();
  vexaov::NexusMessageList messages;
  while (input.remaining_bytes() > 0) {
    const std::uint8_t control = input.ConsumeIntegral<std::uint8_t>();
    if (control == 0xFF) parser.reset();
    if (control == 0xFE) inhibit = !inhibit;
    const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(0, 2048);
    const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(piece);
    parser.parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), flags, messages, inhibit, encoderId);
    for (const auto& m : messages) check(*m, useNTrace);
    messages.clear();
  }
  return 0;
}
