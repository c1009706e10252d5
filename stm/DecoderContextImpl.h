#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/IZelkor.h"
#include "stm/STMDecoder.h"
#include "stm/StmDecoderBase.h"

namespace stm {

// Turns the stream decoder's callbacks into STM trace events, queued until the decoder hands them on.
// The stream decoder is the first base, so that its callbacks reach this class without a this-adjusting thunk.
class DecoderContextImpl : public StmDecoderBase, public DecoderContext {
 public:
  // Longest text collected in text mode before it is handed on as an event of its own.
  static constexpr std::size_t kMaxTextLength = 64 * 1024;

  DecoderContextImpl(bool textMode, bool requireAsync, int timestampFormat);
  std::shared_ptr<vexaov::TraceDataSet> getTraceDataSet() override { return m_TraceDataSet; }

  void appendInput(const std::vector<std::uint8_t>& input);
  // The decoding loop of one call; see STMDecoder::decode. Without `outBytes` no payload bytes are kept.
  void decodeInto(zelkor::EventList& events, std::vector<std::uint8_t>* outBytes, bool collect, bool flush);

  void flushText();
  void ensureTraceSource(std::int32_t id) {
    // Sources are never removed, so the source of the previous packet needs no second look-up.
    if (id != m_LastSourceId) registerTraceSource(id);
  }
  std::shared_ptr<vexaov::TraceEvent> popEvent();

 protected:
  void onData(std::uint8_t size, std::uint64_t value, bool marker) override;
  void onUserData(std::uint8_t size, std::uint64_t value) override;
  void onTrigger(std::uint8_t id) override;
  void onFrequency(std::uint32_t frequency) override;
  void onFlag() override;
  void onXSync(std::uint8_t value) override;
  void onError(std::uint8_t kind, std::uint8_t code) override;
  void onDecodeError(const char* message) override;

 private:
  // The callbacks decodeInto hands to decodeCommonPackets.
  struct OwnCallbacks;
  // onData's work.
  void appendData(std::uint8_t size, std::uint64_t value, bool marker);
  std::int32_t currentSourceId() const { return static_cast<std::int32_t>((std::uint32_t(m_Master) << 16) | m_Channel); }
  std::uint64_t timestampWord(std::uint8_t tag = 0) const {
    return (std::uint64_t(tag) << 56) | (std::uint64_t(m_PacketCount) & 0x00FFFFFFFFFFFFFFull);
  }
  // ensureTraceSource for a source other than the previous packet's.
  void registerTraceSource(std::int32_t id);
  void flushPendingText();
  // Hands on the first `count` queued events and all kept payload bytes (to `outBytes` when there is one).
  void handOn(zelkor::EventList& events, std::vector<std::uint8_t>* outBytes, bool collect, std::size_t count);
  void keepPayload(std::uint8_t size, std::uint64_t value);
  // Text mode: the bytes of a data packet of `size` bits added to the text of `source`, lines handed on as events.
  void collectText(std::int32_t source, std::uint8_t size, std::uint64_t value);

  std::shared_ptr<vexaov::TraceDataSet> m_TraceDataSet;
  std::vector<std::shared_ptr<vexaov::TraceEvent>> m_Events;
  bool m_TextMode;
  std::string m_Text;
  // Payload bytes of the queued data events, in queue order: the first m_PayloadLength bytes. The vector is kept
  // 8 bytes longer than that, so that a payload is stored as one word.
  std::vector<std::uint8_t> m_Payload = std::vector<std::uint8_t>(64);
  std::size_t m_PayloadLength = 0;
  // Whether the current call wants the payload bytes.
  bool m_KeepPayload = true;
  std::int32_t m_TextSourceId = -1;
  // Source id registered by the latest ensureTraceSource; -1 is the data set's default source.
  std::int32_t m_LastSourceId = -1;
  // Ids known to be registered, which spares the data set's look-up: a trace of many sources switches source at
  // almost every packet. Those of 8-bit master and channel numbers, the usual ones, have a bit each (8 KB, so
  // thousands of sources never evict one another); any other is kept in a slot picked by its hash (-1, the
  // default source, marks an empty slot).
  std::vector<std::uint64_t> m_KnownSmallSources = std::vector<std::uint64_t>(std::size_t(1) << (16 - 6));
  static constexpr unsigned kKnownSourceBits = 12;
  std::vector<std::int32_t> m_KnownSources = std::vector<std::int32_t>(std::size_t(1) << kKnownSourceBits, -1);
};

}  // namespace stm
