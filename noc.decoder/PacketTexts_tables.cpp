// The text tables of trace packet rows, copied from the packet format's tables (keys 0 upwards, no gaps).
#include "noc.decoder/PacketTexts.h"

#include <iterator>

namespace NOC {
namespace {

// Indexed by opcode with 16 entries, so opcodes 0 to 15 all have a text; opcodes 0 to 3 are the
// ones decodeTracePacket treats as reads.
const char* const kOpcodeTexts[] = {
    "Read",    "Wrapped read", "Linked read", "Exclusive read", "Write",   "Wrapped write", "Conditional write",
    "unknown", "Preamble",     "Urgency",     "unknown",        "unknown", "unknown",       "unknown",
    "unknown", "unknown",
};

// decodeTracePacket treats status 1 as the error status and status 2 as a response.
const char* const kStatusTexts[] = {
    "Request",
    "Error",
    "Response",
    "Fail or Continue(only if Opcode is Read)",
};

const char* const kErrorCodeTexts[] = {
    "Target error detected by slave",
    "Address decode error",
    "Unsupported request",
    "Disconnected target or domain",
    "Security violation",
    "Hidden security violation",
    "Time-out",
    "unknown",
};

// A key at or above the table size gives the empty text rather than reading past the array; for
// example, status 4 gives "".
template <std::size_t N>
const char* lookup(const char* const (&table)[N], std::uint8_t key) {
  return key < N ? table[key] : "";
}

}  // namespace

const char* opcodeText(std::uint8_t opcode) { return lookup(kOpcodeTexts, opcode); }
const char* statusText(std::uint8_t status) { return lookup(kStatusTexts, status); }
const char* errorCodeText(std::uint8_t errorCode) { return lookup(kErrorCodeTexts, errorCode); }

// std::size is taken from the array itself, so these counts follow any change to the tables.
unsigned opcodeTextCount() { return static_cast<unsigned>(std::size(kOpcodeTexts)); }
unsigned statusTextCount() { return static_cast<unsigned>(std::size(kStatusTexts)); }
unsigned errorCodeTextCount() { return static_cast<unsigned>(std::size(kErrorCodeTexts)); }

}  // namespace NOC
