#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Plugin.h"
#include "etm40.decoder/ETM4Config.h"
#include "etm40.decoder/ETM4P0Queue.h"
#include "etm40.decoder/ETM4Strategy.h"

namespace vexaov {
class StringAttribute;
}

namespace ETM4_0 {

// The decoder of one ETMv4 trace source (one core), driven by the pipeline's ETM builder.
class ETM4_0Decoder : public vexaov::Plugin {
 public:
  ETM4_0Decoder(std::string& uuid, std::string& version, const std::string& configPath, std::string& name,
                std::string sourceName, bool statisticsOnly);
  ~ETM4_0Decoder() override;

  // Appends the bytes to the context's buffer and decodes every complete packet.
  void decode(const std::vector<std::uint8_t>& bytes, EventList& events, const std::string& infoText,
              std::uint32_t maxSpeculationDepth, bool keysFlag, bool dataTrace);
  void decodePackets(const ContextPtr& context, EventList& events, std::uint32_t maxSpeculationDepth,
                     const std::string& infoText, bool keysFlag, bool dataTrace);
  void applyConfig() { ETM4_0::setConfig(*context, getConfig()); }
  void setContextMap(const ContextMap& map) { context->contextMap = map; }
  std::string getSourceName() const { return context ? context->sourceName : std::string(); }
  const PacketCounters& packetCounters() const { return counters; }
  // End of input: a branch still waiting for its target and the pending event are handed over.
  void finishDecoding(EventList& events);

  // The P0 element queue; the decoder starts with one that queues nothing.
  void setP0Queue(std::shared_ptr<P0Queue> queue) { p0Queue = std::move(queue); }
  const ContextPtr& getContext() const { return context; }

 private:
  PacketCounters counters;
  ContextPtr context;
  std::shared_ptr<ETM4Strategy> strategy;
  std::shared_ptr<P0Queue> p0Queue;
  // The core's "UI Name" attribute, looked up once per configuration object.
  const vexaov::Configuration* uiNameSource = nullptr;
  std::shared_ptr<vexaov::StringAttribute> uiName;
};

std::shared_ptr<ETM4_0Decoder> createETM4_0Decoder(std::string uuid, std::string version, std::string configPath,
                                                   std::string name, std::string sourceName, bool statisticsOnly);

}  // namespace ETM4_0
