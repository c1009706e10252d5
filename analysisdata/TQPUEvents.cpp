/*
 * Implements the nine TQPU trace event interfaces as classes derived from linear, custom and info
 * event bases, and supplies one factory per event that builds the object through
 * detail::makePooledEvent. Each class routes accept through dispatchTQPU, reports a fixed type
 * name and a kind mask made of a category value, kTQPUBit and a bit of its own, and returns an
 * empty right-hand key. Decoded accessors read raw words that the class holds or that
 * CustomEventImplBase stores as value rows. Where present, appendDescription formats the same data
 * into text. Missing or out-of-range data comes back as sentinels such as 0xFFFFFFFF or 255 and
 * tqpu::kInvalidText rather than as an exception.
 */
#include "analysisdata/TQPUEvents.h"

#include <sstream>

#include "analysisdata/TQPUTextTables.h"
#include "analysisdata/TraceEventsImpl.h"

namespace vexaov {

namespace {

// Set in the kind mask of every event class below, next to a category value and a bit that differs
// for each of the nine types, so a test on this bit matches any of them.
constexpr std::uint64_t kTQPUBit = 0x800000;

// Hands the event to a TQPU visitor's own overload, or to the base-class overload of any other visitor.
template <class Event, class Base>
void dispatchTQPU(Event& event, TraceEventVisitor& visitor) {
  // dynamic_cast yields null for visitors that do not derive from TQPUTraceEventVisitor. Those
  // visitors see the event only as Base; for example, a plain visitor receives a
  // TQPUTaskStateEvent through visit(CustomEvent&).
  if (auto* tqpu = dynamic_cast<TQPUTraceEventVisitor*>(&visitor)) {
    // Goes through the event's virtual acceptTQPU so that the visitor overload for the concrete
    // TQPU interface is chosen.
    event.acceptTQPU(*tqpu);
  } else {
    visitor.visit(static_cast<Base&>(event));
  }
}

// Keeps the low 32 bits by truncation; 0x0000001200800000 gives 0x00800000.
std::uint32_t low32(std::uint64_t word) { return static_cast<std::uint32_t>(word); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Linear-based events

class TQPUTaskExecuteEventImpl : public LinearEventImplBase<TQPUTaskExecuteEvent> {
 public:
  using LinearEventImplBase::LinearEventImplBase;
  using TraceData::accept;
  // The using-declaration above keeps the other TraceData::accept overloads visible, since
  // declaring this override would otherwise hide them by name.
  void accept(TraceEventVisitor& visitor) override {
    dispatchTQPU<TQPUTaskExecuteEvent, AsmLinearProgramTraceEvent>(*this, visitor);
  }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override { visitor.visit(static_cast<TQPUTaskExecuteEvent&>(*this)); }
  std::string getTypeName() const override { return "Task Execute"; }
  // Linear events combine 0xE0 with kTQPUBit and a bit of their own; the custom events below use
  // 0x1 and the info events 0x2 in its place.
  std::uint64_t getKindMask() const override { return 0xE0 | kTQPUBit | 0x20000000; }
  std::string getRightHandKey() const override { return std::string(); }
};

class TQPUAcceleratorCallEventImpl : public LinearEventImplBase<TQPUAcceleratorCallEvent> {
 public:
  // callFlags is kept as given, and describe reads only its bits 0 to 3. The trailing -1 sits
  // where the task-execute factory passes its rightHandKey.
  TQPUAcceleratorCallEventImpl(EventIdentity&& identity, std::uint8_t callFlags, std::uint64_t address, int imageIndex,
                               const ExecHistory& history)
      : LinearEventImplBase(std::move(identity), address, imageIndex, history, -1), m_CallFlags(callFlags) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override {
    dispatchTQPU<TQPUAcceleratorCallEvent, AsmLinearProgramTraceEvent>(*this, visitor);
  }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override {
    visitor.visit(static_cast<TQPUAcceleratorCallEvent&>(*this));
  }
  std::string getTypeName() const override { return "Accelerator Call"; }
  std::uint64_t getKindMask() const override { return 0xE0 | kTQPUBit | 0x10000000; }
  std::string getRightHandKey() const override { return std::string(); }
  std::uint8_t getCallFlags() const override { return m_CallFlags; }

  void appendDescription(std::string& out) override { out += describe(); }

 private:
  // Walks kFlags from bit 3 down to bit 0 and joins the text of each set bit with single spaces.
  // Flags 0x9 give "HVQ Command. Inhibited.", and flags with none of the low four bits set give an
  // empty string.
  std::string describe() {
    static const struct {
      std::uint8_t bit;
      const char* text;
    } kFlags[] = {{0x8, "HVQ Command."}, {0x4, "Accelerator Command."}, {0x2, "Null Accelerator Call."},
                  {0x1, "Inhibited."}};
    std::string text;
    for (const auto& flag : kFlags) {
      if ((m_CallFlags & flag.bit) == 0) continue;
      if (!text.empty()) text += ' ';
      text += flag.text;
    }
    return text;
  }

 private:
  std::uint8_t m_CallFlags;
};

class TQPUTaskAllocateEventImpl : public LinearEventImplBase<TQPUTaskAllocateEvent> {
 public:
  // allocationWord holds the packed fields that describe, identifierKind and identifier decode.
  TQPUTaskAllocateEventImpl(EventIdentity&& identity, std::uint64_t address, int imageIndex, const ExecHistory& history,
                            std::uint64_t allocationWord)
      : LinearEventImplBase(std::move(identity), address, imageIndex, history, -1), m_AllocationWord(allocationWord) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override {
    dispatchTQPU<TQPUTaskAllocateEvent, AsmLinearProgramTraceEvent>(*this, visitor);
  }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override {
    visitor.visit(static_cast<TQPUTaskAllocateEvent&>(*this));
  }
  std::string getTypeName() const override { return "Task Allocate"; }
  std::uint64_t getKindMask() const override { return 0xE0 | kTQPUBit | 0x8000000; }
  std::string getRightHandKey() const override { return std::string(); }
  // Returns a reference to the stored word, valid only while this event lives.
  const std::uint64_t& getAllocationWord() const override { return m_AllocationWord; }
  // Only identifier kind 2 yields an identifier. A low half of 0x00800000 has bits 22-23 equal to
  // 2, so the EPID is bits 32-55 of the word.
  std::uint32_t getEPID() const override { return identifierKind() == 2 ? identifier() : 0xFFFFFFFFu; }

  void appendDescription(std::string& out) override { out += describe(); }

 private:
  // Decodes the low 32 bits as fields: PRI 0-2, WQID 3-5, DD 6-9, frame-descriptor source 10-13,
  // CHANNEL 14-21 and identifier kind 22-23. PL, FCF, BDI and VA are single bits at 24 to 27, and
  // the identifier comes from bits 32-55.
  std::string describe() {
    const std::uint32_t low = low32(m_AllocationWord);
    // field(first, width) shifts the field down and masks width bits; field(14, 8) is (low >> 14)
    // & 0xFF.
    auto field = [low](unsigned first, unsigned width) { return (low >> first) & ((1u << width) - 1); };
    static const char* const kIdentifierNames[] = {"FQID = 0x", "ICID = 0x", "EPID = 0x"};
    std::ostringstream out;
    // Hex mode stays set for the rest of the stream, so every number below, the identifier
    // included, prints in hexadecimal after its 0x label.
    out << std::hex;
    // Kind 3 has no name in the table, so the identifier is skipped and the text begins with ".
    // PRI".
    if (identifierKind() < 3) out << kIdentifierNames[identifierKind()] << identifier();
    out << ". PRI = 0x" << field(0, 3) << ". WQID = 0x" << field(3, 3) << ". DD = 0x" << field(6, 4);
    // Source values 2 to 15 print no FDSRC part at all.
    const std::uint32_t source = field(10, 4);
    // Frame descriptors come from the queue manager (0) or the task manager (1).
    if (source == 1) out << ". FDSRC = Gelmar";
    if (source == 0) out << ". FDSRC = Vormel";
    out << ". CHANNEL = 0x" << field(14, 8) << ". PL = 0x" << field(24, 1) << ". FCF = 0x" << field(25, 1)
        << ". BDI = 0x" << field(26, 1) << ". VA = 0x" << field(27, 1);
    return out.str();
  }

 private:
  // Bits 22 and 23 of the low half choose the name the identifier is printed under and whether
  // getEPID reports it.
  std::uint32_t identifierKind() const { return (low32(m_AllocationWord) >> 22) & 0x3; }
  // Twenty-four bits from the high half of the word, bits 32 to 55.
  std::uint32_t identifier() const { return static_cast<std::uint32_t>(m_AllocationWord >> 32) & 0xFFFFFF; }
  std::uint64_t m_AllocationWord;
};

// ---------------------------------------------------------------------------------------------------------------
// Custom-based events

class TQPUTaskStateEventImpl : public CustomEventImplBase<TQPUTaskStateEvent> {
 public:
  // The states vector becomes the single value row that getValues().front() returns, with one
  // entry per task index.
  TQPUTaskStateEventImpl(EventIdentity&& identity, const std::vector<std::uint64_t>& states)
      : CustomEventImplBase(std::move(identity), {states}, std::string()) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override { dispatchTQPU<TQPUTaskStateEvent, CustomEvent>(*this, visitor); }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override { visitor.visit(static_cast<TQPUTaskStateEvent&>(*this)); }
  std::string getTypeName() const override { return "Task State"; }
  std::uint64_t getKindMask() const override { return 0x1 | kTQPUBit | 0x2000000; }
  std::string getRightHandKey() const override { return std::string(); }

  void appendDescription(std::string& out) override { out += describe(); }

 private:
  std::string describe() {
    // An event with no value rows describes as an empty string.
    if (getValues().empty()) return std::string();
    std::ostringstream out;
    out << "Task";
    const std::vector<std::uint64_t>& states = getValues().front();
    // Indices print in hex and states at or above tqpu::kTaskStateCount are left out. If 9 is not
    // a valid state, states {0, 9, 1} give "Task 0x0:" plus the short name of 0, then " 0x2:" plus
    // the short name of 1.
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (states[i] < tqpu::kTaskStateCount) {
        out << " 0x" << std::hex << i << ":" << tqpu::kTaskStateShortNames[states[i]];
      }
    }
    return out.str();
  }

 public:
  // state is set to 0xFFFFFFFF before any check, so callers see that value for a missing index or
  // an unknown code. text becomes kInvalidText only for a missing row or index; an unknown code
  // leaves text as the caller passed it.
  void getTaskState(std::uint32_t index, std::uint32_t& state, std::string& text) const override {
    state = 0xFFFFFFFFu;
    if (getValues().empty() || index >= getValues().front().size()) {
      text = tqpu::kInvalidText;
      return;
    }
    const std::uint64_t code = getValues().front()[index];
    if (code < tqpu::kTaskStateCount) {
      state = static_cast<std::uint32_t>(code);
      text = tqpu::kTaskStateLongNames[code];
    }
  }

  // Appends without clearing either vector, so each call adds 16 entries. Indices past the stored
  // states come back as 0xFFFFFFFF with the invalid text. A stored but unknown code gives
  // 0xFFFFFFFF with an empty string, since text starts empty here.
  void getTaskStates(std::vector<std::uint64_t>& states, std::vector<std::string>& texts) const override {
    for (std::uint32_t index = 0; index < 16; ++index) {
      std::uint32_t state = 0;
      std::string text;
      getTaskState(index, state, text);
      states.push_back(state);
      texts.push_back(text);
    }
  }
};

class TQPUTaskReadyEventImpl : public CustomEventImplBase<TQPUTaskReadyEvent> {
 public:
  // Only the first word of words is read by this class.
  TQPUTaskReadyEventImpl(EventIdentity&& identity, const std::vector<std::uint64_t>& words)
      : CustomEventImplBase(std::move(identity), {words}, std::string()) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override { dispatchTQPU<TQPUTaskReadyEvent, CustomEvent>(*this, visitor); }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override { visitor.visit(static_cast<TQPUTaskReadyEvent&>(*this)); }
  std::string getTypeName() const override { return "Task Ready"; }
  std::uint64_t getKindMask() const override { return 0x1 | kTQPUBit | 0x80000000; }
  std::string getRightHandKey() const override { return std::string(); }

  // Returns only the low 32 bits of the first word; higher bits are dropped.
  std::uint32_t getFinishedTasks() const override {
    return hasFirstWord() ? low32(getValues().front().front()) : 0xFFFFFFFFu;
  }

  void appendDescription(std::string& out) override { out += describe(); }

 private:
  std::string describe() {
    if (!hasFirstWord()) return std::string();
    const std::uint64_t mask = getValues().front().front();
    std::ostringstream out;
    out << "Tasks Finished Acceleration:";
    // Lists set bits 0 to 15 as decimal task numbers and ignores higher bits; a mask of 0x5 gives
    // "Tasks Finished Acceleration: 0 2".
    for (unsigned task = 0; task < 16; ++task) {
      if ((mask >> task) & 1u) out << " " << task;
    }
    return out.str();
  }

 private:
  // Guards every read of getValues().front().front(), which needs both a first row and a first
  // word in it.
  bool hasFirstWord() const { return !getValues().empty() && !getValues().front().empty(); }
};

class TQPUPerformanceProfileEventImpl : public CustomEventImplBase<TQPUPerformanceProfileEvent> {
 public:
  // Stores four value rows: row 0 holds cksrc, row 1 sync, row 2 the data-word count minus one,
  // and row 3 the data words. The getters index these rows by position, so their order must not
  // change.
  TQPUPerformanceProfileEventImpl(EventIdentity&& identity, std::uint8_t cksrc, std::uint8_t sync,
                                  const std::vector<std::uint64_t>& dataWords)
      : CustomEventImplBase(std::move(identity),
                            {{cksrc}, {sync}, {static_cast<std::uint64_t>(dataWords.size()) - 1}, dataWords},
                            std::string()) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override {
    dispatchTQPU<TQPUPerformanceProfileEvent, CustomEvent>(*this, visitor);
  }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override {
    visitor.visit(static_cast<TQPUPerformanceProfileEvent&>(*this));
  }
  std::string getTypeName() const override { return "Performance Profile"; }
  std::uint64_t getKindMask() const override { return 0x1 | kTQPUBit | 0x40000000; }
  std::string getRightHandKey() const override { return std::string(); }

  std::uint8_t getCKSRC() const override {
    const auto& values = getValues();
    // Low byte of row 0, or 255 when the row is missing.
    return !values.empty() && !values[0].empty() ? static_cast<std::uint8_t>(values[0][0] & 0xFF) : 255;
  }

  void getSync(std::uint8_t& value, std::string& text) const override {
    // value stays 255 for a missing row or for a sync code at or above tqpu::kSyncTextCount. In
    // that second case text is left as passed in.
    value = 255;
    const auto& values = getValues();
    if (values.size() < 2 || values[1].empty()) {
      text = tqpu::kInvalidText;
      return;
    }
    const std::uint64_t sync = values[1][0];
    if (sync < tqpu::kSyncTextCount) {
      value = static_cast<std::uint8_t>(sync);
      text = tqpu::kSyncTexts[sync];
    }
  }

  std::uint8_t getCKDF() const override {
    const auto& values = getValues();
    // Reports the number of data words only when it is 2 or 3, and 255 for any other count or when
    // row 3 is absent; three data words give 3.
    if (values.size() < 4) return 255;
    const std::size_t count = values[3].size();
    return count == 2 || count == 3 ? static_cast<std::uint8_t>(count) : 255;
  }

  void getCKData(std::vector<std::uint64_t>& data, std::vector<std::string>& texts) const override {
    // Appends to the caller's vectors only when getCKDF accepted the word count, so 0, 1 or 4 or
    // more words leave data and texts untouched.
    if (getCKDF() == 255) return;
    // Each clock source picks a block of register names starting at three times its value, mod
    // 256. cksrc 2 with three words names registers 6, 7 and 8, and cksrc 90 starts at 270 % 256 =
    // 14.
    const unsigned base = (3u * getCKSRC()) % 256u;
    const std::vector<std::uint64_t>& words = getValues()[3];
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Words whose register index runs past the name table are still emitted, as 0xFFFFFFFF with
      // the invalid text, so data keeps one entry per word.
      if (base + i < tqpu::kProfileRegisterCount) {
        // Only the low 32 bits of each data word are reported.
        data.push_back(low32(words[i]));
        texts.push_back(tqpu::kProfileRegisterNames[base + i]);
      } else {
        data.push_back(0xFFFFFFFFu);
        texts.push_back(tqpu::kInvalidText);
      }
    }
  }

  void appendDescription(std::string& out) override { out += describe(); }

 private:
  std::string describe() {
    std::uint8_t sync = 0;
    std::string syncText;
    getSync(sync, syncText);
    std::vector<std::uint64_t> data;
    std::vector<std::string> names;
    getCKData(data, names);
    std::ostringstream out;
    // CKDF prints as the word count minus one, wrapped to 8 bits: 2 words print 0x1, 3 words print
    // 0x2, and the 255 sentinel prints 0xfe. Hex mode also applies to the data values that follow.
    out << std::hex << "CKSRC = 0x" << unsigned(getCKSRC()) << ". SYNC = 0x" << unsigned(sync) << " : " << syncText
        << ". CKDF = 0x" << unsigned(static_cast<std::uint8_t>(getCKDF() - 1)) << ". CKDATA =";
    // With no decoded data the text ends in "CKDATA =.".
    for (std::uint64_t value : data) out << " 0x" << value;
    out << ".";
    return out.str();
  }
};

// ---------------------------------------------------------------------------------------------------------------
// Info-based events

class TQPUOrderScopeEventImpl : public InfoEventImplBase<TQPUOrderScopeEvent> {
 public:
  // code and orderScope are stored as given and returned unchanged by getCode and getOrderScope;
  // text goes to the info base.
  TQPUOrderScopeEventImpl(EventIdentity&& identity, const std::string& text, int code, int orderScope)
      : InfoEventImplBase(std::move(identity), text, -1), m_Code(code), m_OrderScope(orderScope) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override { dispatchTQPU<TQPUOrderScopeEvent, InfoEvent>(*this, visitor); }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override { visitor.visit(static_cast<TQPUOrderScopeEvent&>(*this)); }
  std::string getTypeName() const override { return "Order Scope"; }
  std::uint64_t getKindMask() const override { return 0x2 | kTQPUBit | 0x1000000; }
  std::string getRightHandKey() const override { return std::string(); }
  int getCode() const override { return m_Code; }
  int getOrderScope() const override { return m_OrderScope; }

 private:
  int m_Code;
  int m_OrderScope;
};

class TQPUAcceleratorGrantEventImpl : public InfoEventImplBase<TQPUAcceleratorGrantEvent> {
 public:
  // acceleratorId is stored as given and returned unchanged by getAcceleratorId.
  TQPUAcceleratorGrantEventImpl(EventIdentity&& identity, const std::string& text, int acceleratorId)
      : InfoEventImplBase(std::move(identity), text, -1), m_AcceleratorId(acceleratorId) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override {
    dispatchTQPU<TQPUAcceleratorGrantEvent, InfoEvent>(*this, visitor);
  }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override {
    visitor.visit(static_cast<TQPUAcceleratorGrantEvent&>(*this));
  }
  std::string getTypeName() const override { return "Accelerator Grant"; }
  std::uint64_t getKindMask() const override { return 0x2 | kTQPUBit | 0x4000000; }
  std::string getRightHandKey() const override { return std::string(); }
  int getAcceleratorId() const override { return m_AcceleratorId; }

 private:
  int m_AcceleratorId;
};

class TQPUInfoEventImpl : public InfoEventImplBase<TQPUInfoEvent> {
 public:
  TQPUInfoEventImpl(EventIdentity&& identity, const std::string& text)
      : InfoEventImplBase(std::move(identity), text, -1) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override { dispatchTQPU<TQPUInfoEvent, InfoEvent>(*this, visitor); }
  void acceptTQPU(TQPUTraceEventVisitor& visitor) override { visitor.visit(static_cast<TQPUInfoEvent&>(*this)); }
  std::string getTypeName() const override { return "TQPU Info"; }
  // The type bit here is 0x100000000, above bit 31, so this mask needs the full 64-bit width.
  std::uint64_t getKindMask() const override { return 0x2 | kTQPUBit | 0x100000000ull; }
  std::string getRightHandKey() const override { return std::string(); }
};

// ---------------------------------------------------------------------------------------------------------------
// Factories

std::shared_ptr<TQPUTaskExecuteEvent> createTQPUTaskExecuteEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t startAddress,
    int imageIndex, const ExecHistory& history, int rightHandKey) {
  // Only the event-specific arguments are named in the call; the common arguments are not
  // referenced directly in this body. This is the only factory whose last base argument comes from
  // the caller instead of being -1.
  return detail::makePooledEvent<TQPUTaskExecuteEventImpl>(VEXAOV_EVENT_IDENTITY, startAddress, imageIndex, history,
                                                    rightHandKey);
}

std::shared_ptr<TQPUAcceleratorCallEvent> createTQPUAcceleratorCallEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint8_t callFlags,
    std::uint64_t startAddress, int imageIndex, const ExecHistory& history) {
  return detail::makePooledEvent<TQPUAcceleratorCallEventImpl>(VEXAOV_EVENT_IDENTITY, callFlags, startAddress, imageIndex,
                                                        history);
}

std::shared_ptr<TQPUTaskAllocateEvent> createTQPUTaskAllocateEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t startAddress,
    int imageIndex, const ExecHistory& history, const std::uint64_t& allocationWord) {
  return detail::makePooledEvent<TQPUTaskAllocateEventImpl>(VEXAOV_EVENT_IDENTITY, startAddress, imageIndex, history,
                                                     allocationWord);
}

// taskStates is indexed by task number, and getTaskStates reads only its first 16 entries.
std::shared_ptr<TQPUTaskStateEvent> createTQPUTaskStateEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index,
    const std::vector<std::uint64_t>& taskStates) {
  return detail::makePooledEvent<TQPUTaskStateEventImpl>(VEXAOV_EVENT_IDENTITY, taskStates);
}

std::shared_ptr<TQPUTaskReadyEvent> createTQPUTaskReadyEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index,
    const std::vector<std::uint64_t>& words) {
  return detail::makePooledEvent<TQPUTaskReadyEventImpl>(VEXAOV_EVENT_IDENTITY, words);
}

std::shared_ptr<TQPUPerformanceProfileEvent> createTQPUPerformanceProfileEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint8_t cksrc,
    std::uint8_t sync, const std::vector<std::uint64_t>& dataWords) {
  // dataWords needs two or three words for getCKDF and getCKData to decode them. Other counts are
  // stored but reported as 255.
  return detail::makePooledEvent<TQPUPerformanceProfileEventImpl>(VEXAOV_EVENT_IDENTITY, cksrc, sync, dataWords);
}

std::shared_ptr<TQPUOrderScopeEvent> createTQPUOrderScopeEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& text,
    int code, int orderScope) {
  return detail::makePooledEvent<TQPUOrderScopeEventImpl>(VEXAOV_EVENT_IDENTITY, text, code, orderScope);
}

std::shared_ptr<TQPUAcceleratorGrantEvent> createTQPUAcceleratorGrantEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& text,
    int acceleratorId) {
  return detail::makePooledEvent<TQPUAcceleratorGrantEventImpl>(VEXAOV_EVENT_IDENTITY, text, acceleratorId);
}

std::shared_ptr<TQPUInfoEvent> createTQPUInfoEvent(
    TraceDataSetPtr dataSet, std::uint32_t configurationId, std::uint32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& text) {
  return detail::makePooledEvent<TQPUInfoEventImpl>(VEXAOV_EVENT_IDENTITY, text);
}

#undef VEXAOV_EVENT_IDENTITY

}  // namespace vexaov
