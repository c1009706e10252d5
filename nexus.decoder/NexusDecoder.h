/*
 * Declares the decoder plugin interface, which decodes a batch and configures program-trace
 * clients, data-trace clients and a lookup table, and Decoder_OV, which holds a shared
 * DecoderContext_OV and forwards each configuration call to it. decode can only find the clients
 * that were configured before it runs, so configuration comes first. A Decoder_OV built with a
 * null context ignores every configuration call and throws when decode is called.
 */
#pragma once
// The Nexus decoder: turns the parsed Nexus messages of one trace source group into trace events.
#include <cstdint>
#include <memory>
#include <vector>

#include "common/Plugin.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/MsgAnalyzer.h"

namespace vexaov {
class NexusMessage;
class TraceEvent;
}  // namespace vexaov

namespace Nexus {

using MessageList = std::vector<std::shared_ptr<vexaov::NexusMessage>>;

// The interface is a vexaov::Plugin so the builder can hand it around as a plugin and cast it back
// before decoding.
class Decoder : public vexaov::Plugin {
 public:
  ~Decoder() override = default;
  // Decoder_OV appends the batch's events to events and never clears what is already there.
  virtual void decode(const MessageList& messages, EventList& events) = 0;
  virtual void configureProgramTraceClient(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                           ExecutablePtr executable, std::uint64_t dataAddress0,
                                           std::uint64_t dataAddress1, bool timestamps,
                                           const vexaov::AddressEntrySet* addressMap, bool ownershipFlag) = 0;
  // The short form: no data addresses, no address map and no ownership flag.
  virtual void configureProgramTraceClientSimple(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                                 ExecutablePtr executable, bool timestamps) = 0;
  virtual void configureDataTraceClient(std::uint32_t sourceId, std::uint64_t dataAddress0,
                                        std::uint64_t dataAddress1, bool timestamps) = 0;
  virtual void configureLUT(const LookupTable& table) = 0;
};

class Decoder_OV : public Decoder {
 public:
  // The context may be null; see the overview for what each call then does.
  explicit Decoder_OV(std::shared_ptr<DecoderContext_OV> context) : m_context(std::move(context)) {}
  ~Decoder_OV() override = default;

  // Decodes one batch; a failure of one message becomes that message's error event.
  void decode(const MessageList& messages, EventList& events) override;
  void configureProgramTraceClient(std::uint32_t sourceId, zelkor::SourceInfoMap sources, ExecutablePtr executable,
                                   std::uint64_t dataAddress0, std::uint64_t dataAddress1, bool timestamps,
                                   const vexaov::AddressEntrySet* addressMap, bool ownershipFlag) override;
  void configureProgramTraceClientSimple(std::uint32_t sourceId, zelkor::SourceInfoMap sources,
                                         ExecutablePtr executable, bool timestamps) override;
  void configureDataTraceClient(std::uint32_t sourceId, std::uint64_t dataAddress0, std::uint64_t dataAddress1,
                                bool timestamps) override;
  void configureLUT(const LookupTable& table) override;

  // Gives callers the same shared context the decoder forwards to, so changes made through it are
  // seen by later decode calls.
  const std::shared_ptr<DecoderContext_OV>& context() const { return m_context; }

 private:
  std::shared_ptr<DecoderContext_OV> m_context;
};

// A decoder with the context of the architecture; client mode 2 picks the architecture's default.
std::shared_ptr<Decoder> createNexusDecoder(std::uint32_t architecture, int clientMode);

}  // namespace Nexus
