#pragma once
// Trace filter settings of a core trace source. kt9.config never changes them, so they keep the values that mean
// "no filtering" and the core trace module programs no comparator.
#include <cstdint>
#include <map>
#include <utility>

namespace vexaov {

class LinuxTraceGenerator {
 public:
  enum RangeKind : std::uint32_t { Include = 0, Exclude = 1 };
  enum PointKind : std::uint32_t { Start = 0, Stop = 1 };

  LinuxTraceGenerator() = default;
  virtual ~LinuxTraceGenerator() = default;

 protected:
  std::int32_t m_ContextId = -1;
  std::int32_t m_Vmid = -1;
  std::map<std::uint64_t, std::pair<std::uint64_t, std::uint32_t>> m_AddressRanges;  // start -> (end, kind)
  std::map<std::uint64_t, std::uint32_t> m_StartStopPoints;                          // address -> kind
  std::uint32_t m_ExceptionLevelMask = 0;
  bool m_ContextIdByteMask = false;
};

}  // namespace vexaov
