/*
 * Turns one complete packet of 64-bit cells into the text row of an information event. Each
 * decoder first reads the header fields in order with a FieldCursor, using the widths of the
 * loaded PacketDescription, and logs any read past the packet's end at most once per decoder. It
 * then opens the row with beginPacketRow and appends the named field values. After the header,
 * payload or counter bytes are read as 9-bit items, seven per cell, each with a valid flag in bit
 * 8.
 */
#include "noc.decoder/PacketDecoders.h"

#include <charconv>
#include <string>

#include "noc.decoder/FieldCursor.h"
#include "noc.decoder/NoCEvents.h"
#include "noc.decoder/NoCLog.h"
#include "noc.decoder/NoC_DecoderContext.h"
#include "noc.decoder/PacketTexts.h"

namespace NOC {
namespace {

// Seven 9-bit items fill 63 bits of a cell; the item at index i sits in cell i / 7, starting at
// bit 9 * (i % 7).
constexpr unsigned kItemsPerCell = 7;
constexpr unsigned kItemBits = 9;
constexpr unsigned kItemValid = 0x100;

// Writes lower-case hex without a 0x prefix; 16 digits hold any 64-bit value.
void appendHex(std::string& text, std::uint64_t value) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  text.append(digits, result.ptr);
}

// 20 digits hold the largest 64-bit decimal value.
void appendDecimal(std::string& text, std::uint64_t value) {
  char digits[20];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

std::string decimal(std::uint64_t value) {
  std::string text;
  appendDecimal(text, value);
  return text;
}

// The name maps are keyed by decimal text, so the value is printed before the lookup. An unnamed
// value yields the empty text, kept in a static so the returned reference stays valid.
const std::string& nameOf(const NameMap& names, std::uint64_t value) {
  static const std::string kNone;
  auto it = names.find(decimal(value));
  return it == names.end() ? kNone : it->second;
}

// Both overrun kinds share one once-per-decoder flag, so only the first of either kind is written
// at ERROR.
void reportOverrun(NoC_DecoderContext* context, const FieldCursor& cursor) {
  if (cursor.overrun == FieldCursor::PastEnd)
    logOnce(context->m_reported.fieldPastEnd,
            "[NoC_Decoder.cpp:getFieldValue] Packet cell counter exceeds packet vector size");
  else if (cursor.overrun == FieldCursor::SplitPastEnd)
    logOnce(context->m_reported.fieldPastEnd,
            "[NoC_Decoder.cpp:getFieldValue] Packet cell counter exceeds packet vector size when processing the bits "
            "split over two cells.");
}

}  // namespace

void decodeTracePacket(NoC_DecoderContext* context, zelkor::EventList& events,
                       const std::vector<std::uint64_t>& packet) {
  if (!contextUsable(context)) return;
  // Two cells are the least accepted as a trace packet; payload items begin in the third cell.
  if (packet.size() < 2) {
    logOnce(context->m_reported.invalidPacketSize, "Invalid packet size");
    return;
  }
  PacketDescription& description = context->m_description;
  const auto& widths = description.traceWidths();
  FieldCursor cursor(packet);
  std::uint64_t field[TraceFieldCount];
  // Fields are read in enum order, so the widths array and kTraceFieldNames must keep that same
  // order.
  for (unsigned i = 0; i < TraceFieldCount; ++i) field[i] = getFieldValue(cursor, widths[i]);
  reportOverrun(context, cursor);

  const auto lock = static_cast<std::uint8_t>(field[LockField]);
  const auto urgency = static_cast<std::uint8_t>(field[UrgencyField]);
  const auto subRange = static_cast<std::uint8_t>(field[TargSubRangeField]);
  const auto seqId = static_cast<std::uint16_t>(field[SeqIdField]);
  const auto opcode = static_cast<std::uint8_t>(field[OpcField]);
  const auto status = static_cast<std::uint8_t>(field[StatusField]);
  const auto errCode = static_cast<std::uint8_t>(field[ErrCodeField]);
  const auto debug = static_cast<std::uint8_t>(field[DebugField]);
  const std::uint64_t addr = field[AddrField];

  // Responses and read requests carry no payload.
  std::uint16_t length = static_cast<std::uint16_t>(field[Len1Field] + 1);
  // Example: opcode 0 (Read) with status 0 (Request) gives length 0, while Len1 = 3 on a write
  // request gives 4 payload bytes.
  if (status == 2 || (opcode < 4 && status == 0)) length = 0;

  // The address lookup runs before the row is opened, so a flow number that cannot be read throws
  // before any event is started.
  const auto local = description.localAddress(field[InitFlowField], field[TargFlowField], subRange, addr);

  std::string* text = beginPacketRow(context, events);
  // Without a row to write into, the packet adds nothing.
  if (!text) return;
  std::string& row = *text;
  row += context->descriptionKey();
  row += " Trace packet; probeId = ";
  row += nameOf(description.probeNames(), field[ProbeIdField]);
  row += "; lockBit = 0x";
  appendHex(row, lock);
  row += "; urgency = ";
  appendDecimal(row, urgency);
  row += "; initFlow = ";
  row += nameOf(description.initFlowNames(), field[InitFlowField]);
  row += "; targFlow = ";
  row += nameOf(description.targFlowNames(), field[TargFlowField]);
  row += "; targSubRange = 0x";
  appendHex(row, subRange);
  row += "; seqId = 0x";
  appendHex(row, seqId);
  row += "; opcode = ";
  row += opcodeText(opcode);
  row += "; status = ";
  row += statusText(status);
  row += "; payload length = ";
  appendDecimal(row, length);
  row += " bytes; addr = 0x";
  appendHex(row, addr);
  row += "; initiator addr = 0x";
  appendHex(row, local.first);
  row += "; target addr = 0x";
  appendHex(row, local.second);
  row += "; user = 0x";
  appendHex(row, field[UserField]);
  row += "; errCode = ";
  // The error code is translated only when status is 1, the Error status.
  row += status == 1 ? errorCodeText(errCode) : "no error";
  row += "; debug = 0x";
  appendHex(row, debug);

  // Payload items start in the third cell; an item without its valid flag is counted but not shown.
  bool anyPayload = false;
  for (std::size_t i = 0; i < length; ++i) {
    // Example: payload byte 9 is item 2 of cell 3 (9 / 7 + 2), read from bit 18.
    const std::size_t cell = i / kItemsPerCell + 2;
    // A length larger than the packet holds stops at the last cell instead of reading past it.
    if (cell >= packet.size()) break;
    const unsigned item = itemAt(packet[cell], kItemBits * static_cast<unsigned>(i % kItemsPerCell));
    if (!(item & kItemValid)) continue;
    row += anyPayload ? " 0x" : "; (valid)payload: 0x";
    anyPayload = true;
    // Only the low 8 bits are shown; bit 8 was the valid flag.
    appendHex(row, item & 0xFF);
  }
  if (!anyPayload) row += "; no (valid) payload";
}

void decodeStatisticsPacket(NoC_DecoderContext* context, zelkor::EventList& events,
                            const std::vector<std::uint64_t>& packet) {
  if (!contextUsable(context)) return;
  PacketDescription& description = context->m_description;
  const auto& widths = description.statWidths();
  FieldCursor cursor(packet);
  std::uint64_t field[StatFieldCount];
  for (unsigned i = 0; i < StatFieldCount; ++i) field[i] = getFieldValue(cursor, widths[i]);
  reportOverrun(context, cursor);
  const bool wide = static_cast<std::uint8_t>(field[IsCounterWidth16Field]) != 0;

  std::string* text = beginPacketRow(context, events);
  if (!text) return;
  std::string& row = *text;
  row += "Statistics packet; probeId = ";
  row += nameOf(description.probeNames(), field[StatProbeIdField]);
  row += wide ? "; counters values are on 16 bits" : "; counters values are on 8 bits";

  // Counter items over the whole packet; item 0 of the first cell holds the header.
  std::uint64_t counters = 0;
  int highByte = -1;
  // Item 0 of cell 0 holds the header, so the loop starts at 1 and then examines every item of
  // every cell.
  const std::size_t items = kItemsPerCell * packet.size();
  for (std::size_t i = 1; i < items; ++i) {
    const unsigned item = itemAt(packet[i / kItemsPerCell], kItemBits * static_cast<unsigned>(i % kItemsPerCell));
    if (!(item & kItemValid)) continue;
    unsigned value = item & 0xFF;
    // Example with 16-bit counters: valid bytes 0x12 and then 0x34 give counter 0x1234.
    if (wide) {
      // Bytes pair up in order, high byte first; a last byte without its partner is dropped.
      if (highByte < 0) {
        highByte = static_cast<int>(value);
        continue;
      }
      value |= static_cast<unsigned>(highByte) << 8;
      highByte = -1;
    }
    row += "; counter#";
    // Counter indexes are printed in hex, so the eleventh counter appears as counter#a.
    appendHex(row, counters++);
    row += ": 0x";
    appendHex(row, value);
  }
  if (counters == 0) row += "; no counters values found";
}

}  // namespace NOC
