/*
 * Turns the STM packet callbacks of StmDecoderBase into trace events, queued in m_Events, and
 * registers each master:channel source in the trace data set the first time it appears. decodeInto
 * runs the packet loop through OwnCallbacks and counts how many queued events belong to whole
 * packets. handOn then passes those events on, with the payload bytes kept beside the data events.
 * In text mode, data packets are gathered per source into lines and queued as text events. When a
 * packet's report throws, the finished events go out, an error event follows them, and decoding
 * resumes at the next ASYNC.
 */
#include "stm/DecoderContextImpl.h"

#include <cstring>

#include "analysisdata/STMEvents.h"
#include "analysisdata/TextAppend.h"
#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/Exception.h"

namespace stm {
namespace {

std::string hex(std::uint64_t value) {
  std::string text;
  vexaov::text::appendHex(text, value);
  return text;
}

std::string decodeErrorText(const std::string& message) { return "Error \"" + message + "\" decoding STM trace"; }

}  // namespace

// A timestamp format of 0 becomes 3 unless ASYNC is required. For example, (0, requireAsync false)
// decodes with 3, while (0, true) keeps 0.
DecoderContextImpl::DecoderContextImpl(bool textMode, bool requireAsync, int timestampFormat)
    : StmDecoderBase(requireAsync, timestampFormat == 0 && !requireAsync ? 3 : timestampFormat),
      m_TraceDataSet(vexaov::createTraceDataSet(0)),
      m_TextMode(textMode) {
  if (!m_TraceDataSet) throw vexaov::Exception("stmdecoder", 88, "Cannot create trace data set");
}

void DecoderContextImpl::appendInput(const std::vector<std::uint8_t>& input) {
  m_Buffer.insert(m_Buffer.end(), input.begin(), input.end());
}

void DecoderContextImpl::registerTraceSource(std::int32_t id) {
  m_LastSourceId = id;
  // The id packs the master above the channel. For example, id 0x00020005 gives master 2 and
  // channel 5. Its small-set index is (2<<8)|5 = 517, which is bit 5 of word 8.
  const std::uint32_t master = std::uint32_t(id) >> 16, channel = std::uint32_t(id) & 0xFFFF;
  std::uint64_t* knownWord = nullptr;
  std::uint64_t knownBit = 0;
  std::int32_t* knownSlot = nullptr;
  if (master < 256 && channel < 256) {
    const std::uint32_t index = (master << 8) | channel;
    knownWord = &m_KnownSmallSources[index >> 6];
    knownBit = std::uint64_t(1) << (index & 63);
    if (*knownWord & knownBit) return;
  } else {
    // Any other id takes the top kKnownSourceBits bits of a multiplicative hash to pick a slot.
    // Two ids on one slot overwrite each other, so a miss just falls back to the data set's
    // look-up.
    knownSlot = &m_KnownSources[(std::uint32_t(id) * 0x9E3779B1u) >> (32 - kKnownSourceBits)];
    if (*knownSlot == id) return;
  }
  if (!m_TraceDataSet->findTraceSource(static_cast<std::uint32_t>(id))) {
    const std::string name = "STM_" + std::to_string(m_Master) + ":" + std::to_string(m_Channel);
    m_TraceDataSet->addTraceSource(vexaov::createTraceSource(id, name, 5));
  }
  // The id is marked known only after the data set holds the source, so a later hit never skips a
  // registration.
  if (knownWord) {
    *knownWord |= knownBit;
  } else {
    *knownSlot = id;
  }
}

std::shared_ptr<vexaov::TraceEvent> DecoderContextImpl::popEvent() {
  // Returns null on an empty queue; otherwise it removes and returns the oldest event.
  if (m_Events.empty()) return nullptr;
  auto event = std::move(m_Events.front());
  m_Events.erase(m_Events.begin());
  return event;
}

void DecoderContextImpl::flushText() {
  const std::uint64_t word = timestampWord();
  // The text event belongs to m_TextSourceId, the source the text was collected from, not to the
  // current packet's source.
  m_Events.push_back(vexaov::createSTMTextEvent(m_TraceDataSet, -1, m_TextSourceId, -1, -1, word, m_Timestamp, m_Text,
                                                static_cast<int>(m_Opcode)));
  m_Text.clear();
}

void DecoderContextImpl::flushPendingText() {
  // Called first by each non-data callback, so pending text is queued ahead of that callback's
  // event.
  if (m_TextMode && !m_Text.empty()) flushText();
}

void DecoderContextImpl::onData(std::uint8_t size, std::uint64_t value, bool marker) {
  appendData(size, value, marker);
}

// This class's own callbacks, called directly, so that the packet loop has them inline. `complete` follows the
// events of whole packets.
struct DecoderContextImpl::OwnCallbacks {
  DecoderContextImpl& context;
  std::size_t& complete;
  void onData(std::uint8_t size, std::uint64_t value, bool marker) {
    context.appendData(size, value, marker);
    complete = context.m_Events.size();
  }
  void onFlag() {
    // The qualified call skips virtual dispatch, so the loop can inline it.
    context.DecoderContextImpl::onFlag();
    complete = context.m_Events.size();
  }
};

[[gnu::always_inline]] inline void DecoderContextImpl::appendData(std::uint8_t size, std::uint64_t value, bool marker) {
  // The source must be registered before an event that names it is queued.
  const std::int32_t source = currentSourceId();
  ensureTraceSource(source);
  if (m_TextMode) {
    // 4-bit packets are never text: they close any pending text and become ordinary data events.
    if (size != 4) {
      collectText(source, size, value);
      return;
    }
    if (!m_Text.empty()) flushText();
  }
  // Payload is kept only when the current decodeInto call was given outBytes.
  if (m_KeepPayload) keepPayload(size, value);
  vexaov::appendSTMDataEvent(m_Events, m_TraceDataSet, source, timestampWord(), m_Timestamp, value, size, marker,
                             static_cast<int>(m_Opcode));
}

void DecoderContextImpl::collectText(std::int32_t source, std::uint8_t size, std::uint64_t value) {
  // A packet from another source closes the previous source's text, so lines from different
  // sources never mix.
  if (source != m_TextSourceId && !m_Text.empty()) flushText();
  m_TextSourceId = source;
  // Bytes are taken least significant first. For example, a 16-bit packet 0x0A41 appends 'A' and
  // then flushes on 0x0A. A newline or carriage return always flushes; NUL flushes only when text
  // is pending.
  for (unsigned i = 0; i < size / 8u; ++i) {
    const char byte = static_cast<char>((value >> (8 * i)) & 0xFF);
    if (byte == '\n' || byte == '\r') {
      flushText();
    } else if (byte == '\0') {
      if (!m_Text.empty()) flushText();
    } else {
      m_Text.push_back(byte);
      // A line that never ends is handed on in pieces rather than growing without bound.
      if (m_Text.size() >= kMaxTextLength) flushText();
    }
  }
}

// The payload of the queued data event, least significant byte first, handed on with it.
void DecoderContextImpl::keepPayload(std::uint8_t size, std::uint64_t value) {
  // The vector doubles to keep 8 spare bytes, so the whole-word copy below stays in bounds. The
  // length then grows by size/8 only. For example, a 16-bit value writes 8 bytes but keeps 2, and
  // the next payload overwrites the other 6.
  if (m_PayloadLength + 8 > m_Payload.size()) m_Payload.resize(2 * m_Payload.size());
  std::uint64_t littleEndian = value;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  // On big-endian hosts the word is swapped, so the stored bytes are least significant first there
  // too.
  littleEndian = __builtin_bswap64(littleEndian);
#endif
  std::memcpy(m_Payload.data() + m_PayloadLength, &littleEndian, 8);
  m_PayloadLength += size / 8u;
}

void DecoderContextImpl::onUserData(std::uint8_t, std::uint64_t value) {
  flushPendingText();
  const std::int32_t source = currentSourceId();
  ensureTraceSource(source);
  m_Events.push_back(vexaov::createSTMUserEvent(m_TraceDataSet, -1, source, -1, -1, timestampWord(), m_Timestamp,
                                                "User Data", value, static_cast<int>(m_Opcode)));
}

void DecoderContextImpl::onTrigger(std::uint8_t id) {
  flushPendingText();
  const std::int32_t source = currentSourceId();
  ensureTraceSource(source);
  m_Events.push_back(vexaov::createSTMInfoEvent(m_TraceDataSet, -1, source, -1, -1, timestampWord(), m_Timestamp,
                                                "Trigger Id = 0x" + hex(id) + ".", static_cast<int>(m_Opcode)));
}

void DecoderContextImpl::onFrequency(std::uint32_t frequency) {
  flushPendingText();
  const std::int32_t source = currentSourceId();
  ensureTraceSource(source);
  m_Events.push_back(vexaov::createSTMInfoEvent(m_TraceDataSet, -1, source, -1, -1, timestampWord(), m_Timestamp,
                                                "Frequency = " + std::to_string(frequency) + ".",
                                                static_cast<int>(m_Opcode)));
}

void DecoderContextImpl::onFlag() {
  flushPendingText();
  const std::int32_t source = currentSourceId();
  ensureTraceSource(source);
  static const std::string kFlagText = "Flag.";
  m_Events.push_back(vexaov::createSTMInfoEvent(m_TraceDataSet, -1, source, -1, -1, timestampWord(), m_Timestamp,
                                                kFlagText, static_cast<int>(m_Opcode)));
}

void DecoderContextImpl::onXSync(std::uint8_t value) {
  flushPendingText();
  const std::int32_t source = currentSourceId();
  ensureTraceSource(source);
  m_Events.push_back(vexaov::createSTMInfoEvent(m_TraceDataSet, -1, source, -1, -1, timestampWord(), m_Timestamp,
                                                "XSync Flag = 0x" + hex(value) + ".", static_cast<int>(m_Opcode)));
}

void DecoderContextImpl::onError(std::uint8_t kind, std::uint8_t code) {
  flushPendingText();
  std::string text;
  std::uint64_t type;
  // Kind 0 is a general error with type 0xF2. Any other kind is a master error with type 2, and
  // its text names the current master. Neither error event carries a source.
  if (kind == 0) {
    text = "General Error. Code = 0x" + hex(code) + ".";
    type = 0xF2;
  } else {
    text = "Master Error. Code = 0x" + hex(code) + ". Master = " + std::to_string(m_Master) + ".";
    type = 2;
  }
  m_Events.push_back(
      vexaov::createErrorEvent(m_TraceDataSet, -1, -1, -1, -1, timestampWord(), m_Timestamp, type, code, text));
}

void DecoderContextImpl::onDecodeError(const char* message) {
  m_Events.push_back(vexaov::createErrorEvent(m_TraceDataSet, 0, -1, -1, -1, timestampWord(), m_Timestamp, 0, 0,
                                              decodeErrorText(message)));
}

// Without `collect` the events are dropped rather than handed on. The kept payload is always
// cleared, whether or not outBytes takes it.
void DecoderContextImpl::handOn(zelkor::EventList& events, std::vector<std::uint8_t>* outBytes, bool collect,
                                std::size_t count) {
  // Data events are only made by onData, which keeps their payload aside, so the queue needs no type tests.
  if (collect && events.empty() && count == m_Events.size()) {
    // The usual case, the whole queue into an empty list: the vectors trade places instead of moving each event.
    events.swap(m_Events);
  } else {
    // Only the first `count` events leave the queue; those of an unfinished packet stay for the
    // next call.
    const auto end = m_Events.begin() + static_cast<std::ptrdiff_t>(count);
    if (collect) events.insert(events.end(), std::make_move_iterator(m_Events.begin()), std::make_move_iterator(end));
    m_Events.erase(m_Events.begin(), end);
  }
  if (outBytes) {
    outBytes->insert(outBytes->end(), m_Payload.begin(),
                     m_Payload.begin() + static_cast<std::ptrdiff_t>(m_PayloadLength));
  }
  m_PayloadLength = 0;
}

void DecoderContextImpl::decodeInto(zelkor::EventList& events, std::vector<std::uint8_t>* outBytes, bool collect,
                                    bool flush) {
  // Set on every call, so the payload is kept only while a caller wants the bytes.
  m_KeepPayload = outBytes != nullptr;
  for (;;) {
    // Events of whole packets; a packet whose report fails may have queued some before it, which stay queued
    // behind its error event.
    std::size_t complete = m_Events.size();
    try {
      OwnCallbacks callbacks{*this, complete};
      // decodeCommonPackets reports packets through the callbacks. Once decodeStreamGeneral
      // returns false, everything queued up to `complete` is handed on.
      for (;;) {
        decodeCommonPackets(callbacks);
        if (!decodeStreamGeneral()) break;
        complete = m_Events.size();
      }
      handOn(events, outBytes, collect, complete);
      break;
    } catch (const vexaov::Exception& e) {
      handOn(events, outBytes, collect, complete);
      // A packet whose report failed becomes an error event; decoding resumes after the next ASYNC.
      std::uint8_t tag = 0;
      // The error's timestamp word is tagged with one more than the top byte of the last handed-on
      // event, which sets it apart from that event at the same packet count. For example, a top
      // byte of 0 gives the tag 1. A missing last event, or a timestamp of all ones, leaves the
      // tag at 0.
      if (!events.empty() && events.back() && events.back()->getTimestamp() != ~std::uint64_t(0))
        tag = static_cast<std::uint8_t>((events.back()->getTimestamp() >> 56) + 1);
      auto error = vexaov::createErrorEvent(m_TraceDataSet, 0, -1, -1, -1, timestampWord(tag), m_Timestamp, 0, 0,
                                            decodeErrorText(e.getMessage()));
      if (collect) events.push_back(error);
      std::uint64_t position = m_Position;
      // Without a later ASYNC decoding stops; otherwise it resumes from that ASYNC.
      if (!findAsync(position)) break;
      m_Position = position;
    }
  }
  compactBuffer();
  // Only a flushing, collecting call turns pending text into an event and hands on the whole
  // queue, including events of an unfinished packet.
  if (flush && collect) {
    flushPendingText();
    handOn(events, outBytes, collect, m_Events.size());
  }
}

}  // namespace stm
