#pragma once
#include <cstdint>

namespace NOC {

// Texts of the opcode, status and error code of a trace packet; the empty text for a value without one.
const char* opcodeText(std::uint8_t opcode);
const char* statusText(std::uint8_t status);
const char* errorCodeText(std::uint8_t errorCode);

// Sizes of the three tables, for their test.
unsigned opcodeTextCount();
unsigned statusTextCount();
unsigned errorCodeTextCount();

}  // namespace NOC
