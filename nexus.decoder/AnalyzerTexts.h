#pragma once
// Texts of the debug status, error, watchpoint, timestamp-correlation and order-scope messages, and how a coded
// value picks them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Nexus {
namespace texts {

// A text chosen by a value or by a bit mask.
struct CodedText {
  std::uint32_t code;
  const char* text;
};

constexpr std::size_t kCoreStatusCount = 5;
constexpr std::size_t kThreadStatusCount = 11;
constexpr std::size_t kErrorTypesCount = 3;
constexpr std::size_t kErrorCodesCount = 6;
constexpr std::size_t kErrorTypesRiscvCount = 2;
constexpr std::size_t kErrorCodesRiscvCount = 3;
constexpr std::size_t kWatchpointsCount = 18;
constexpr std::size_t kCorrelationRequestsCount = 14;
constexpr std::size_t kOrderScopeCodesCount = 7;

// Debug status of TQPU and MC cores: row 0 is status 0, rows 1 to 3 the values of bits 2 and 3, row 4 bit 7.
extern const CodedText kCoreStatus[kCoreStatusCount];
// Debug status of R900 and RISC-V cores: row 0 is status 0, then one row per bit in the order they are reported.
extern const CodedText kThreadStatus[kThreadStatusCount];
// Error types by value, error codes by bit, in the order they are reported.
extern const CodedText kErrorTypes[kErrorTypesCount];
extern const CodedText kErrorCodes[kErrorCodesCount];
extern const CodedText kErrorTypesRiscv[kErrorTypesRiscvCount];
extern const CodedText kErrorCodesRiscv[kErrorCodesRiscvCount];
// Follows the RISC-V error codes when any of them is set.
extern const char* const kErrorCodesRiscvTrailer;
// Watchpoints of named TQPU sources, by bit of WPHIT.
extern const CodedText kWatchpoints[kWatchpointsCount];
// Timestamp correlation requests by TTYPE; any other TTYPE gives kCorrelationRequestOther.
extern const CodedText kCorrelationRequests[kCorrelationRequestsCount];
extern const char* const kCorrelationRequestOther;
// Order-scope codes with a text of their own; the others are composed from kOrderScopeWords.
extern const CodedText kOrderScopeCodes[kOrderScopeCodesCount];

struct OrderScopeWords {
  const char* enter;
  const char* transition;
  const char* incremental;
  const char* with;
  const char* relinquish;
  const char* requestExclusivity;
  const char* requestInhibit;
  const char* end;
};
extern const OrderScopeWords kOrderScopeWords;

// The row whose code equals `code`, or nullptr.
template <std::size_t N>
const char* findText(const CodedText (&table)[N], std::uint32_t code) {
  for (const CodedText& row : table)
    if (row.code == code) return row.text;
  return nullptr;
}

// The texts of every row whose bits are all set in `value`, in table order.
template <std::size_t N>
void appendBitTexts(const CodedText (&table)[N], std::uint32_t value, std::string& out) {
  for (const CodedText& row : table)
    if (row.code != 0 && (value & row.code) == row.code) out += row.text;
}

}  // namespace texts
}  // namespace Nexus
