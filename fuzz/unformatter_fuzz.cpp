// Feeds arbitrary bytes to the unformatter in pieces whose sizes come from the input itself, in both output forms,
// with and without synchronisation mode. Besides memory errors it stops on broken invariants: both forms give the
// same bytes per ID, the null source never gets any, and without synchronisation the piece sizes change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "unformatter/UnformatterOvPlugin.h"

namespace {

vexaov::AtbPayloadMap merged(const vexaov::AtbPayloadRuns& runs) {
  vexaov::AtbPayloadMap out;
  for (const auto& run : runs) {
    if (run.second.empty()) std::abort();
    out[run.first].insert(out[run.first].end(), run.second.begin(), run.second.end());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t control = data[0];
  const bool sync = control & 1;
  const std::uint32_t maxPiece = 1u + (control >> 1);  // 1..128
  std::uint32_t seed = data[1];
  data += 2;
  size -= 2;

  const std::uint32_t flags = sync ? vexaov::kUnformatSyncPackets : 0;
  vexaov::UnformatterOvPlugin mapUnformatter, listUnformatter;
  vexaov::AtbPayloadMap map;
  vexaov::AtbPayloadRuns runs;
  for (std::size_t pos = 0; pos < size;) {
    seed = seed * 1103515245u + 12345u;
    std::size_t n = (seed >> 16) % maxPiece + 1;
    if (n > size - pos) n = size - pos;
    const std::uint32_t a = mapUnformatter.unformat(data + pos, static_cast<std::uint32_t>(n), flags, map);
    const std::uint32_t b = listUnformatter.unformat(data + pos, static_cast<std::uint32_t>(n), flags, runs);
    if (a != b || (a & vexaov::kUnformatError)) std::abort();
    pos += n;
  }
  for (const auto& entry : map) {
    if (entry.second.empty()) std::abort();  // an entry is made by its first byte
  }
  if (merged(runs) != map || map.count(0) != 0) std::abort();

  if (!sync) {
    vexaov::UnformatterOvPlugin whole;
    vexaov::AtbPayloadMap wholeMap;
    whole.unformat(data, static_cast<std::uint32_t>(size), 0, wholeMap);
    if (wholeMap != map) std::abort();
  }
  return 0;
}
