#pragma once
#include <boost/thread/recursive_mutex.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "pipeline/IZelkor.h"

namespace vexaov {
class NexusParser;
}

namespace zelkor {

// Synchronisation record of one Nexus source: whether its stream has been entered, and the bytes gathered until
// it is.
struct NexusSync {
  bool synchronized = false;
  ByteVector pending;
};

// The pipeline layer that cuts the bytes of Nexus sources into messages: one parser per ATB ID, made on first use
// from the message description that suits the source's architecture, a synchronisation record per source, and the
// word-order workaround of "NXC" sources.
class ZelkorNexusParserLayer : public ZelkorDecorator {
 public:
  using ParserMap = std::map<std::uint8_t, std::shared_ptr<vexaov::Plugin>>;

  // Workaround that reverses the four 32-bit words of every 16-byte block of "NXC" trace.
  static constexpr std::uint32_t kWordOrderWorkaround = 23127;
  // Bytes a source gathers before its stream is entered.
  static constexpr std::size_t kSyncMinimumBytes = 32;

  explicit ZelkorNexusParserLayer(std::shared_ptr<IZelkor> inner) : ZelkorDecorator(std::move(inner)) {}

  int parse(std::uint8_t atbId, ByteVector bytes, bool bigEndian, MessageList& messages) override;
  bool isParsedSource(std::uint8_t atbId, std::string configurationPath) override;
  void start() override;

  ParserMap getParsers();
  std::shared_ptr<vexaov::NexusParser> createParser(int atbId, const std::string& descriptionPath,
                                                    const std::string& configurationPath, int& status);
  // folder + the description file name of the architecture; empty for an architecture without one.
  static std::string descriptionFileName(int architecture, const std::string& folder);
  void registerParser(std::shared_ptr<vexaov::Plugin> parser, unsigned atbId);
  // Reverses the words of every whole 16-byte block; the tail waits, per source, for the next call's bytes.
  void applyWordOrderWorkaround(std::uint8_t atbId, ByteVector& bytes);
  // Gathers bytes until enough are pending, then chooses where parsing starts and hands those bytes back.
  void synchronizeSource(NexusSync& record, vexaov::NexusParser* parser, bool bigEndian, ByteVector& bytes,
                         bool inhibitSourceId, std::uint32_t encoderSourceId);

 private:
  std::map<std::uint8_t, ByteVector> m_Carry;
  std::map<std::uint8_t, std::shared_ptr<NexusSync>> m_Sync;
  boost::recursive_mutex m_ParserLock;
  ParserMap m_Parsers;
  // Sources whose parser could not be made: reported once; their later chunks are dropped with status 8, so no
  // decoder is made for them.
  std::set<std::uint8_t> m_FailedSources;
  // Description files found in the fallback folder, per architecture.
  std::map<int, std::string> m_FallbackDescriptions;
};

}  // namespace zelkor
