// Data-trace packets: the data-address and data-value calls each packet makes, with the context's key, slot,
// transfer index and endianness at the time of the call. Each row starts from a fresh context (no keys or slots
// used, address history zero, 32 keys, 2 slots) and gives the same calls whether the bytes come at once or one at
// a time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "etm40.decoder/ETM4PacketDecoder.h"
#include "etm40.decoder/tests/EtmTestSupport.h"

namespace ETM4_0 {
namespace {

using testing::RecordingStrategy;

// A<address or - when missing>/k<key>/s<address slot>/i<transfer index>[/be] and V<value>/s<value slot>.
class DataRecorder : public RecordingStrategy {
 public:
  void createInfoEventforDataAddress(const ContextPtr& c, EventList&) override {
    calls.push_back("A" + (c->dataAddressMissing ? std::string("-") : hex(c->dataAddress)) + "/k" +
                    std::to_string(c->dataKey) + "/s" + std::to_string(c->dataAddressSlot) + "/i" +
                    std::to_string(c->dataTransferIndex) + (c->dataBigEndian ? "/be" : ""));
    c->dataAddressMissing = false;
  }
  void createInfoEventforDataValue(const ContextPtr& c, EventList&) override {
    calls.push_back("V" + hex(c->dataValueWord) + "/s" + std::to_string(c->dataValueSlot));
  }
};

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::uint8_t> bytes;
  for (std::string b; in >> b;) bytes.push_back(static_cast<std::uint8_t>(std::stoul(b, nullptr, 16)));
  return bytes;
}

// The calls for `bytes` given `chunk` bytes at a time, joined by " | ".
std::string decode(const std::vector<std::uint8_t>& bytes, std::size_t chunk) {
  auto context = testing::configuredContext();
  DataRecorder strategy;
  testing::RecordingQueue queue(strategy.calls);
  EventList events;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    context->byteBuffer->insert(context->byteBuffer->end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + chunk)));
    decodeDataTrace(context, strategy, queue, events);
  }
  std::string out;
  for (const auto& call : strategy.calls) out += (out.empty() ? "" : " | ") + call;
  return out;
}

struct DataRow {
  const char* name;
  const char* bytes;
  const char* calls;
};

class DataTrace : public ::testing::TestWithParam<DataRow> {};

TEST_P(DataTrace, Calls) {
  const auto bytes = bytesOf(GetParam().bytes);
  const std::string whole = decode(bytes, bytes.size());
  EXPECT_EQ(whole, GetParam().calls);
  EXPECT_EQ(decode(bytes, 1), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DataTrace,
    ::testing::Values(
        // Format 1, nibble 0: history entry 0 and key - 2; one address byte replaces the low byte.
        DataRow{"format1_key_minus_2", "70 05", "A0x5/k30/s1/i0 | packet 2 49"},
        DataRow{"format1_keeps_high_bits", "70 85 02 70 03",
                "A0x105/k30/s1/i0 | packet 3 49 | A0x103/k28/s0/i0 | packet 2 49"},
        // Five address bytes (7, 7, 7, 7 and 4 bits) and a key field.
        DataRow{"format1_full_32_bits_and_key", "7A F8 AC D1 91 01 05", "A0x12345678/k5/s1/i0 | packet 7 49"},
        // Nibble 13: key and slot fields; the slot field replaces the next slot.
        DataRow{"format1_key_and_slot", "7D 02 07 00", "A0x2/k7/s0/i0 | packet 4 49"},
        // Nibble 14: transfer information, big-endian, index 5.
        DataRow{"format1_transfer_information", "7E 01 45", "A0x1/k1/s1/i5/be | packet 3 49"},
        // Formats 2, 3 and 4 build on history entries 0, 0 (AA = 3, key + 2) and 1.
        DataRow{"formats_2_3_4_from_history", "70 05 8C 17 AB 65",
                "A0x5/k30/s1/i0 | packet 2 49 | A0xc/k31/s0/i0 | packet 1 50 | A0xab/k1/s1/i0 | packet 2 51 | "
                "A0x6/k2/s0/i0 | packet 1 52"},
        // Format 5: transfers without an address, with a new key each or continuing the transfer.
        DataRow{"format5_missing_addresses", "FE FB",
                "A-/k1/s1/i0 | A-/k2/s0/i0 | packet 1 53 | A-/k2/s1/i1 | A-/k2/s0/i2 | A-/k2/s1/i3 | packet 1 53"},
        // Format 6: bit 0 starts the next key; its field sets the slot when it is a slot number.
        DataRow{"format6_key_and_slot", "F7 01 F6 05", "A-/k1/s1/i0 | packet 2 54 | A-/k1/s0/i1 | packet 2 54"},
        // The new key is the next address slot's number (here 0), not the key after the last one (31).
        DataRow{"format6_key_is_the_next_slot", "70 05 F7 00",
                "A0x5/k30/s1/i0 | packet 2 49 | A-/k0/s0/i0 | packet 2 54"},
        DataRow{"address_top_byte", "70 06 F5 FF",
                "A0x6/k30/s1/i0 | packet 2 49 | A0xff00000000000006/k30/s1/i0 | packet 2 54"},
        // A trace-info packet clears the history: format 2 then builds on zero.
        DataRow{"trace_info_clears_history", "70 85 02 00 01 00 8C",
                "A0x105/k30/s1/i0 | packet 3 49 | packet 3 1 | A0xc/k31/s0/i0 | packet 1 50"}));

INSTANTIATE_TEST_SUITE_P(
    Values, DataTrace,
    ::testing::Values(
        // Format 1: 4 bytes; 8 bytes in slot 0; a slot number too large takes the next slot.
        DataRow{"format1_sizes_and_slot", "24 78 56 34 12 2E 00 01 02 03 04 05 06 07 08 29 05 AA",
                "V0x12345678/s1 | packet 5 56 | V0x807060504030201/s0 | packet 10 56 | V0xaa/s1 | packet 3 56"},
        // Format 2: the slot moves by 3, back by 1, by 2.
        DataRow{"format2_slot_steps", "33 34 12 36 78 56 30 01 00",
                "V0x1234/s1 | packet 3 57 | V0x5678/s0 | packet 3 57 | V0x1/s0 | packet 3 57"},
        // Format 3: 4 bytes moving the slot by 1 - 8, 8 bytes moving it by 4.
        DataRow{"format3_sizes_and_steps", "49 01 00 00 00 52 01 02 03 04 05 06 07 08",
                "V0x1/s1 | packet 5 58 | V0x807060504030201/s1 | packet 9 58"},
        DataRow{"format4_small_value", "12", "V0x3/s1 | packet 1 59"},
        // Format 5 with one value: the first of its transfers has no address, the others the last one.
        DataRow{"format5_single_value", "70 05 19 44 33 22 11",
                "A0x5/k30/s1/i0 | packet 2 49 | A-/k30/s0/i1 | A0x5/k30/s1/i2 | V0x11223344/s1 | packet 5 60"},
        DataRow{"format5_two_values", "3A 01 00 00 00 02 00 00 00",
                "A-/k0/s1/i1 | A-/k0/s0/i2 | V0x1/s1 | V0x2/s0 | packet 9 60"}));

INSTANTIATE_TEST_SUITE_P(
    Others, DataTrace,
    ::testing::Values(
        DataRow{"markers_suppression_event_unknown", "00 13 01 03 04 05 06",
                "marker 1 | packet 2 46 | marker | packet 1 47 | info Suppression data trace packet - Some data "
                "trace has been lost to prevent a buffer overflow | packet 1 45 | event 0xff | packet 1 27 | "
                "packet 1 63 | unknown 0x6 | packet 1 64"},
        DataRow{"lone_zero_goes_with_the_next_packet", "00 04 70 05",
                "event 0xff | packet 2 27 | A0x5/k30/s1/i0 | packet 2 49"},
        DataRow{"a_sync_and_discard", "00 00 00 00 00 00 00 00 00 00 00 80 00 03",
                "sync | packet 12 0 | discard | packet 2 3 | q.clear"},
        // A packet cut by the end of the input waits.
        DataRow{"incomplete_trace_info", "00 01", ""}));

}  // namespace
}  // namespace ETM4_0
