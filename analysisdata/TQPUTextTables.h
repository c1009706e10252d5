/*
 * Declares fixed-size text tables for TQPU task states, SYNC codes and profile registers; each
 * count sets its array's length, so an index must stay below it.
 */
#pragma once
#include <cstddef>

namespace vexaov {
namespace tqpu {

constexpr std::size_t kTaskStateCount = 8;
constexpr std::size_t kSyncTextCount = 4;
constexpr std::size_t kProfileRegisterCount = 18;

extern const char* const kTaskStateLongNames[kTaskStateCount];
extern const char* const kTaskStateShortNames[kTaskStateCount];
extern const char* const kSyncTexts[kSyncTextCount];
extern const char* const kProfileRegisterNames[kProfileRegisterCount];
// The text for missing entries.
extern const char* const kInvalidText;

}  // namespace tqpu
}  // namespace vexaov
