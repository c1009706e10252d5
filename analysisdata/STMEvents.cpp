/*
 * Builds the four STM event kinds (data, user, info, text) as pooled info events that also carry
 * an opcode. One base template gives every kind its type name, empty key cells and a two-way
 * dispatch: a visitor that answers asSTMVisitor gets the concrete overload, any other visitor sees
 * a plain InfoEvent. Data events write their description straight into a caller's buffer, using a
 * table of size suffixes built at static initialisation. Data events whose text is "Data" all
 * point at one kept string instead of holding their own copy.
 */
#include "analysisdata/STMEvents.h"

#include <array>
#include <cstring>

#include "analysisdata/TextAppend.h"
#include "analysisdata/TraceEventsImpl.h"

namespace vexaov {

namespace {

// Bits every STM kind puts in its getKindMask; each kind ORs in one bit of its own.
constexpr std::uint64_t kSTMBits = 0x2 | 0x80000000000ull;

template <class Event>
void dispatchSTM(Event& event, TraceEventVisitor& visitor) {
  // A non-null STM visitor makes acceptSTM pick the overload of the concrete event type; otherwise
  // the InfoEvent overload is used.
  if (auto* stm = visitor.asSTMVisitor()) {
    event.acceptSTM(*stm);
  } else {
    visitor.visit(static_cast<InfoEvent&>(event));
  }
}

constexpr char kDataTypeName[] = "STM Data";
constexpr char kUserTypeName[] = "STM User";
constexpr char kInfoTypeName[] = "STM Info";
constexpr char kTextTypeName[] = "STM Text";

// The info-event side of every STM event: the info text, no keys, the kind's type name.
template <class I, const char* TypeName>
class STMEventImplBase : public InfoEventImplBase<I>, public STMBaseEventImpl {
 public:
  // Text is a template parameter so that both a std::string and the kept string pointer from
  // keptDataText can be passed on.
  template <typename Text>
  STMEventImplBase(EventIdentity&& identity, const Text& text, int opcode)
      : InfoEventImplBase<I>(std::move(identity), text, -1), STMBaseEventImpl(opcode) {}
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override { dispatchSTM<I>(*this, visitor); }
  void acceptSTM(STMTraceEventVisitor& visitor) override { visitor.visit(static_cast<I&>(*this)); }
  std::string getTypeName() const override { return TypeName; }
  std::string getRightHandKey() const override { return std::string(); }
  bool viewKeyCells(std::string_view& typeName, std::string_view& leftHandKey,
                    std::string_view& rightHandKey) const override {
    typeName = TypeName;
    leftHandKey = std::string_view();
    rightHandKey = std::string_view();
    return true;
  }
  // Short-circuits: when the identity cannot be viewed the key cells are left untouched and false
  // is returned. The qualified call skips virtual dispatch.
  bool viewRowFacts(TraceEvent::RowFacts& facts) const override {
    return this->viewRowIdentity(facts) &&
           STMEventImplBase::viewKeyCells(facts.typeName, facts.leftHandKey, facts.rightHandKey);
  }
};

// The text after a data value's decimal for every size: "). Size = <bits> bit.", made once, so that a description
// copies it whole (a fixed number of characters, the rest overwritten by what follows) instead of writing the size's
// digits and the words around them.
struct SizeText {
  // The longest suffix, "). Size = 255 bit.", is 18 characters. kRoom bytes are always copied, so
  // the zero-filled slack after the text is copied too.
  static constexpr std::size_t kRoom = 24;
  char text[kRoom] = {};
  std::size_t length = 0;
};

// For size 8 the text is "). Size = 8 bit." with length 16.
std::array<SizeText, 256> makeSizeTexts() {
  std::array<SizeText, 256> texts;
  for (unsigned size = 0; size < texts.size(); ++size) {
    char* at = text::putText(texts[size].text, "). Size = ");
    at = text::putDecimal(at, size);
    at = text::putText(at, " bit.");
    texts[size].length = static_cast<std::size_t>(at - texts[size].text);
  }
  return texts;
}

// Indexed by the uint8_t size, so every size from 0 to 255 has an entry.
const std::array<SizeText, 256> kSizeTexts = makeSizeTexts();

}  // namespace

class STMDataEventImpl final : public STMEventImplBase<STMDataEvent, kDataTypeName> {
 public:
  template <typename Text>
  STMDataEventImpl(EventIdentity&& identity, const Text& text, std::uint64_t data, std::uint8_t size, bool marker,
                   int opcode)
      : STMEventImplBase(std::move(identity), text, opcode), m_Data(data), m_Size(size), m_Marker(marker) {}
  std::uint64_t getKindMask() const override { return kSTMBits | 0x100000000000ull; }
  std::uint64_t getData() const override { return m_Data; }
  std::uint8_t getSize() const override { return m_Size; }
  bool hasMarker() const override { return m_Marker; }

  // The longest description: a 255-bit size pads to 63 digits.
  static constexpr std::size_t kLongestDescription = 160;

  // The buffer is exactly kLongestDescription long, so putDescription never returns null here.
  void appendDescription(std::string& out) override {
    // Built in a local buffer and appended once: one row each, so the calls into the string add up.
    char line[kLongestDescription];
    out.append(line, static_cast<std::size_t>(putDescription(line, sizeof line) - line));
  }

  // Returns null when room is short; otherwise it returns the end of the text. No terminator is
  // guaranteed at that end, so callers must use the returned pointer. Example: data 31, size 8, no
  // marker gives "0x1F (31). Size = 8 bit.".
  char* putDescription(char* at, std::size_t room) override {
    // "0x<hex, zero-padded to size/4 digits from 8 bits on> (<decimal>). Size = <bits> bit.[ Marker = true.]"
    if (room < kLongestDescription) return nullptr;
    at = text::putText(at, "0x");
    // Sizes from 8 up pad to size/4 hex digits, e.g. 32 bits to 8 digits. Smaller sizes ask for no
    // padding.
    at = text::putHexPadded(at, m_Data, m_Size >= 8 ? m_Size / 4u : 0u);
    at = text::putText(at, " (");
    at = text::putDecimal(at, m_Data);
    const SizeText& sizeText = kSizeTexts[m_Size];
    // Copies the whole kRoom bytes but advances only by the text's length; the marker copy then
    // overwrites the slack.
    std::memcpy(at, sizeText.text, SizeText::kRoom);
    at += sizeText.length;
    // The marker text is always written and kept only with the marker: rows of both kinds come in any order.
    static constexpr char kMarker[] = " Marker = true.";
    std::memcpy(at, kMarker, sizeof kMarker);
    // The bool multiplies the 15 characters of the marker text, so they are kept only when the
    // marker is set. Otherwise the end pointer stays before them.
    return at + (sizeof kMarker - 1) * static_cast<std::size_t>(m_Marker);
  }

 private:
  std::uint64_t m_Data;
  // Any uint8_t value is a valid index into kSizeTexts.
  std::uint8_t m_Size;
  bool m_Marker;
};

// User events keep one value, which getData returns.
class STMUserEventImpl : public STMEventImplBase<STMUserEvent, kUserTypeName> {
 public:
  STMUserEventImpl(EventIdentity&& identity, const std::string& text, std::uint64_t value, int opcode)
      : STMEventImplBase(std::move(identity), text, opcode), m_Value(value) {}
  std::uint64_t getKindMask() const override { return kSTMBits | 0x200000000000ull; }
  std::uint64_t getData() const override { return m_Value; }

  // Always pads to 8 hex digits, e.g. 16 gives "0x00000010 (16).".
  void appendDescription(std::string& out) override {
    out += "0x";
    text::appendHexPadded(out, m_Value, 8);
    out += " (";
    text::appendDecimal(out, m_Value);
    out += ").";
  }

 private:
  std::uint64_t m_Value;
};

// Info and text events add nothing but their kind bit; they reuse the base constructor.
class STMInfoEventImpl : public STMEventImplBase<STMInfoEvent, kInfoTypeName> {
 public:
  using STMEventImplBase::STMEventImplBase;
  std::uint64_t getKindMask() const override { return kSTMBits | 0x400000000000ull; }
};

class STMTextEventImpl : public STMEventImplBase<STMTextEvent, kTextTypeName> {
 public:
  using STMEventImplBase::STMEventImplBase;
  std::uint64_t getKindMask() const override { return kSTMBits | 0x800000000000ull; }
};

namespace {

constexpr char kDataText[] = "Data";

// The decoder gives every data event the same text: that one is kept once, not copied into each event.
const std::string* keptDataText() {
  static const std::string* const text = new std::string(kDataText);
  return text;
}

}  // namespace

// Only text equal to "Data" is replaced by the kept string; any other text is passed on as given.
std::shared_ptr<STMDataEvent> createSTMDataEvent(TraceDataSetPtr dataSet, std::int32_t configurationId,
                                                 std::int32_t sourceId, std::int32_t softwareContextId,
                                                 std::int32_t hardwareContextId, const std::uint64_t& timestamp,
                                                 std::uint64_t index, const std::string& text, std::uint64_t data,
                                                 std::uint8_t sizeInBits, bool marker, int opcode) {
  // The length check comes first, so memcmp never reads past a shorter text.
  if (text.size() == sizeof kDataText - 1 && std::memcmp(text.data(), kDataText, sizeof kDataText - 1) == 0) {
    return detail::makePooledEvent<STMDataEventImpl>(VEXAOV_EVENT_IDENTITY, keptDataText(), data, sizeInBits, marker,
                                                     opcode);
  }
  return detail::makePooledEvent<STMDataEventImpl>(VEXAOV_EVENT_IDENTITY, text, data, sizeInBits, marker, opcode);
}

// Builds the identity directly, with -1 for configuration and both context ids, and always uses
// the kept "Data" text.
void appendSTMDataEvent(std::vector<std::shared_ptr<TraceEvent>>& events, const TraceDataSetPtr& dataSet,
                        std::int32_t sourceId, std::uint64_t timestamp, std::uint64_t index, std::uint64_t data,
                        std::uint8_t sizeInBits, bool marker, int opcode) {
  // Caches the kept pointer in a static of its own, so keptDataText is called only on the first
  // append.
  static const std::string* const text = keptDataText();
  events.push_back(detail::makePooledEvent<STMDataEventImpl>(
      makeIdentity(dataSet, -1, sourceId, -1, -1, timestamp, index), text, data, sizeInBits, marker, opcode));
}

std::shared_ptr<STMUserEvent> createSTMUserEvent(TraceDataSetPtr dataSet, std::int32_t configurationId,
                                                 std::int32_t sourceId, std::int32_t softwareContextId,
                                                 std::int32_t hardwareContextId, const std::uint64_t& timestamp,
                                                 std::uint64_t index, const std::string& text, std::uint64_t value,
                                                 int opcode) {
  // The user value becomes the event's data; the text is stored as given.
  return detail::makePooledEvent<STMUserEventImpl>(VEXAOV_EVENT_IDENTITY, text, value, opcode);
}

std::shared_ptr<STMInfoEvent> createSTMInfoEvent(TraceDataSetPtr dataSet, std::int32_t configurationId,
                                                 std::int32_t sourceId, std::int32_t softwareContextId,
                                                 std::int32_t hardwareContextId, const std::uint64_t& timestamp,
                                                 std::uint64_t index, const std::string& text, int opcode) {
  // Info and text events carry only text and opcode; they differ only in type name and kind mask.
  return detail::makePooledEvent<STMInfoEventImpl>(VEXAOV_EVENT_IDENTITY, text, opcode);
}

std::shared_ptr<STMTextEvent> createSTMTextEvent(TraceDataSetPtr dataSet, std::int32_t configurationId,
                                                 std::int32_t sourceId, std::int32_t softwareContextId,
                                                 std::int32_t hardwareContextId, const std::uint64_t& timestamp,
                                                 std::uint64_t index, const std::string& text, int opcode) {
  return detail::makePooledEvent<STMTextEventImpl>(VEXAOV_EVENT_IDENTITY, text, opcode);
}

#undef VEXAOV_EVENT_IDENTITY

}  // namespace vexaov
