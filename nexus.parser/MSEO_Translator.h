// Assembles the bytes of a Nexus auxiliary port into packets and messages by the MSEO protocol. Each byte carries
// the two message start/end bits (MSEO, bits 0 and 1) and six message data bits (MDO, bits 2 to 7).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/FixedBitset.h"

namespace Nexus {

using Packet = vexaov::FixedBitset;
using PacketList = std::vector<Packet>;
using PacketMessages = std::vector<PacketList>;

// Receives each completed message, its packets in arrival order; the list is valid only during the call.
class MessageSink {
 public:
  virtual void onMessage(const PacketList& packets) = 0;

 protected:
  ~MessageSink() = default;
};

class NexusEncapTranslator {
 public:
  virtual ~NexusEncapTranslator() = default;
  // Appends every message the bytes complete to `output`, each as its packets in arrival order; keeps the
  // unfinished message for the next call.
  virtual void translate(const std::uint8_t* first, const std::uint8_t* end, PacketMessages& output) = 0;
  // The same, handing each completed message to `sink` without copying its packets into an output list.
  virtual void translate(const std::uint8_t* first, const std::uint8_t* end, MessageSink& sink) = 0;
  // Forgets all partial work.
  virtual void reset() = 0;
};

class MSEO_Translator;

// One state of the MSEO protocol. `successor(mseo)` is the state the next byte with that MSEO value leads to;
// nullptr marks a transition the protocol does not allow.
class MSEO_State {
 public:
  explicit MSEO_State(MSEO_Translator& translator) : m_Translator(translator) {}
  virtual ~MSEO_State() = default;
  virtual void consume(unsigned mdo) = 0;
  virtual std::string getName() const = 0;

  MSEO_State* successor(unsigned mseo) const { return m_Successors[mseo & 3]; }
  void link(MSEO_State* s0, MSEO_State* s1, MSEO_State* s2, MSEO_State* s3) {
    m_Successors[0] = s0, m_Successors[1] = s1, m_Successors[2] = s2, m_Successors[3] = s3;
  }

 protected:
  MSEO_Translator& m_Translator;

 private:
  MSEO_State* m_Successors[4] = {};
};

class Idle : public MSEO_State {
 public:
  using MSEO_State::MSEO_State;
  void consume(unsigned mdo) override;
  std::string getName() const override { return "Idle"; }
};

class Start_Message : public MSEO_State {
 public:
  using MSEO_State::MSEO_State;
  void consume(unsigned mdo) override;
  std::string getName() const override { return "Start_Message"; }
};

class Normal : public MSEO_State {
 public:
  using MSEO_State::MSEO_State;
  void consume(unsigned mdo) override;
  std::string getName() const override { return "Normal"; }
};

class End_Packet : public MSEO_State {
 public:
  using MSEO_State::MSEO_State;
  void consume(unsigned mdo) override;
  std::string getName() const override { return "End_Packet"; }
};

class End_Message : public MSEO_State {
 public:
  using MSEO_State::MSEO_State;
  void consume(unsigned mdo) override;
  std::string getName() const override { return "End_Message"; }
};

class MSEO_Translator : public NexusEncapTranslator {
 public:
  // The longest message kept, in bytes; a longer one breaks off like an invalid MSEO sequence.
  static constexpr std::size_t kMaxMessageBytes = 1024;

  // The low six bits of `fillerMdo` fill the one-packet message that marks where a message broke off.
  explicit MSEO_Translator(unsigned fillerMdo = 63);
  MSEO_Translator(const MSEO_Translator&) = delete;
  MSEO_Translator& operator=(const MSEO_Translator&) = delete;

  void translate(const std::uint8_t* first, const std::uint8_t* end, PacketMessages& output) override;
  void translate(const std::uint8_t* first, const std::uint8_t* end, MessageSink& sink) override;
  void reset() override;

  // The state of the last byte handled; nullptr before the first byte and after reset.
  const MSEO_State* currentState() const { return m_Current; }

  // Operations of the states.
  void appendMdo(unsigned mdo);
  void closeField();
  void closeMessage();
  void clearMessage();

 private:
  void breakOff();

  unsigned m_FillerMdo;
  MSEO_State* m_Current = nullptr;
  Start_Message m_StartMessage{*this};
  End_Message m_EndMessage{*this};
  Idle m_Idle{*this};
  Normal m_Normal{*this};
  End_Packet m_EndPacket{*this};
  // The packet being assembled: in a plain word while it fits in 64 bits, then in m_Packet.
  std::uint64_t m_Low = 0;
  unsigned m_Bits = 0;
  Packet m_Packet;
  PacketList m_Message;
  MessageSink* m_Sink = nullptr;
  // Bytes taken into the message being assembled, and whether the rest of an overlong message is being dropped.
  std::size_t m_MessageBytes = 0;
  bool m_Discarding = false;
};

}  // namespace Nexus
