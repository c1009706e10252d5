#include "nexus.parser/MSEO_Translator.h"

namespace Nexus {

void Idle::consume(unsigned) {}

void Start_Message::consume(unsigned mdo) {
  m_Translator.clearMessage();
  m_Translator.appendMdo(mdo);
}

void Normal::consume(unsigned mdo) { m_Translator.appendMdo(mdo); }

void End_Packet::consume(unsigned mdo) {
  m_Translator.appendMdo(mdo);
  m_Translator.closeField();
}

void End_Message::consume(unsigned mdo) {
  m_Translator.appendMdo(mdo);
  m_Translator.closeField();
  m_Translator.closeMessage();
}

MSEO_Translator::MSEO_Translator(unsigned fillerMdo) : m_FillerMdo(fillerMdo & 0x3F) {
  m_Idle.link(&m_StartMessage, &m_EndPacket, &m_EndMessage, &m_Idle);
  m_StartMessage.link(&m_Normal, &m_EndPacket, nullptr, &m_EndMessage);
  m_Normal.link(&m_Normal, &m_EndPacket, nullptr, &m_EndMessage);
  m_EndPacket.link(&m_Normal, &m_EndPacket, nullptr, &m_EndMessage);
  m_EndMessage.link(&m_StartMessage, &m_EndPacket, &m_EndMessage, &m_Idle);
}

void MSEO_Translator::appendMdo(unsigned mdo) {
  mdo &= 0x3F;
  if (m_Bits + 6 <= 64) {
    m_Low |= std::uint64_t(mdo) << m_Bits;
  } else {
    if (m_Bits <= 64) m_Packet = Packet(m_Bits, m_Low);
    m_Packet.append32(mdo);
    m_Packet.resize(m_Bits + 6);
  }
  m_Bits += 6;
  ++m_MessageBytes;
}

void MSEO_Translator::closeField() {
  if (m_Bits <= 64) m_Message.emplace_back(m_Bits, m_Low);
  else m_Message.push_back(std::move(m_Packet));
  m_Packet = Packet();
  m_Low = 0;
  m_Bits = 0;
}

void MSEO_Translator::closeMessage() {
  m_Sink->onMessage(m_Message);
  // The packet storage is kept for the next message.
  m_Message.clear();
  m_MessageBytes = 0;
}

void MSEO_Translator::clearMessage() {
  m_Packet = Packet();
  m_Low = 0;
  m_Bits = 0;
  m_Message.clear();
  m_MessageBytes = 0;
}

// The partial message is dropped and a one-packet filler message marks the place.
void MSEO_Translator::breakOff() {
  clearMessage();
  m_Low = m_FillerMdo;
  m_Bits = 6;
  closeField();
  closeMessage();
  m_Current = &m_Idle;
}

namespace {

// Appends each message to a list of messages.
class ListSink : public MessageSink {
 public:
  explicit ListSink(PacketMessages& output) : m_Output(output) {}
  void onMessage(const PacketList& packets) override { m_Output.push_back(packets); }

 private:
  PacketMessages& m_Output;
};

}  // namespace

void MSEO_Translator::translate(const std::uint8_t* first, const std::uint8_t* end, PacketMessages& output) {
  const std::size_t length = static_cast<std::size_t>(end - first);
  if (length > 100 && output.capacity() < output.size() + length / 4) output.reserve(output.size() + length / 4);
  ListSink sink(output);
  translate(first, end, sink);
}

void MSEO_Translator::translate(const std::uint8_t* first, const std::uint8_t* end, MessageSink& sink) {
  m_Sink = &sink;
  if (!m_Current) {
    clearMessage();
    if (first == end) return;
    // A stream entered in the middle of a message is collected from its first byte on.
    switch (*first & 3) {
      case 0: m_Current = &m_StartMessage; break;
      case 1: m_Current = &m_EndPacket; break;
      default: m_Current = &m_Idle; break;
    }
  }
  for (const std::uint8_t* p = first; p != end; ++p) {
    const unsigned mseo = *p & 3u;
    MSEO_State* next = m_Current->successor(mseo);
    if (m_Discarding) {
      // The rest of an overlong message is dropped up to its end (or up to a byte the protocol does not allow
      // there, which is then handled afresh).
      if (next == &m_EndMessage || next == &m_Idle) m_Discarding = false;
      if (next) {
        m_Current = next == &m_EndMessage ? &m_Idle : next;
        continue;
      }
      m_Discarding = false;
      m_Current = &m_Idle;
      next = m_Current->successor(mseo);
    }
    if (!next) {
      breakOff();
      next = m_Current->successor(mseo);
    } else if (next != &m_Idle && next != &m_StartMessage && m_MessageBytes >= kMaxMessageBytes) {
      breakOff();
      m_Discarding = next != &m_EndMessage;
      if (m_Discarding) {
        m_Current = next;
        continue;
      }
      m_Current = &m_Idle;
      continue;
    }
    m_Current = next;
    next->consume(static_cast<unsigned>(*p >> 2));
  }
}

void MSEO_Translator::reset() {
  clearMessage();
  m_Current = nullptr;
  m_Discarding = false;
}

}  // namespace Nexus
