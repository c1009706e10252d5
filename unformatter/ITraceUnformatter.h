#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vexaov {

// Payload per ATB ID, each in stream order.
using AtbPayloadMap = std::map<std::uint8_t, std::vector<std::uint8_t>>;
// Runs of (ATB ID, consecutive payload bytes of that ID) in stream order; an ID can own several runs.
using AtbPayloadRuns = std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>>;

// Input flags of `unformat`.
constexpr std::uint32_t kUnformatReset = 0x1;        // reset the stream state before the bytes
constexpr std::uint32_t kUnformatSyncPackets = 0x2;  // the stream holds frame synchronisation packets

// Result flags of `unformat`, ORed over the frames of one call.
constexpr std::uint32_t kUnformatSyncUndecided = 0x1;     // sync mode: 1-3 bytes could not be judged yet (kept)
constexpr std::uint32_t kUnformatPartialKept = 0x2;       // bytes of an incomplete frame kept for the next call
constexpr std::uint32_t kUnformatIllegalAuxBit = 0x4;     // delayed ID change at frame byte 14
constexpr std::uint32_t kUnformatNoPayload = 0x8;         // two ID changes without a payload byte between them
constexpr std::uint32_t kUnformatTriggerData = 0x10;      // more than one payload byte for the trigger ID
constexpr std::uint32_t kUnformatError = 0x10000000;      // the stream cannot be unformatted (set by callers)

// Turns CoreSight formatter frames, fed in pieces of any size, back into the payload of each trace source.
class ITraceUnformatter {
 public:
  virtual ~ITraceUnformatter() = default;

  virtual std::uint32_t unformat(const std::uint8_t* data, std::uint32_t length, std::uint32_t flags,
                                 AtbPayloadMap& out) = 0;
  virtual std::uint32_t unformat(const std::uint8_t* data, std::uint32_t length, std::uint32_t flags,
                                 AtbPayloadRuns& out) = 0;
  virtual void reset() = 0;
};

}  // namespace vexaov
