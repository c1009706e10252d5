// Feeds arbitrary code bytes to the Dunecore handler library: narrowing, set cutting, prefixes and listing, with
// the architecture version and the listing options taken from the input.
// Input: byte 0 the version (mod 6) and option bits, byte 1 the window and, in bit 7, whether the sets of the
// whole input are listed together (so that the loop checks see several sets); the rest are the code bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "disasm/dunecore/DncDecodeDriver.h"
#include "disasm/dunecore/DncListing.h"
#include "disasm/dunecore/DncNarrowing.h"

using namespace DNCDisasmLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t select = data[0];
  const std::uint32_t window = (data[1] & 0x7F) % 24 + 1;
  const bool whole_stream = (data[1] & 0x80) != 0;
  data += 2;
  size -= 2;
  const int version = (select & 7) % 6;
  DncLibraryContext context;
  dnc_set_option(context, 12, static_cast<std::uint32_t>(version));
  dnc_set_option(context, 3, (select >> 3) & 1);
  dnc_set_option(context, 4, (select >> 4) & 3);
  dnc_set_option(context, 5, (select >> 6) & 1);
  dnc_set_option(context, 9, (select >> 7) & 1);
  dnc_set_option(context, 1, select & 1);
  dnc_set_option(context, 2, (select >> 1) & 1);
  dnc_set_option(context, 12, select);  // out of range for most values: must keep the version
  const DncNarrower narrower(static_cast<int>(context.architecture));
  dnc_reset_call(context);
  for (std::size_t offset = 0; offset < size;) {
    const std::size_t count = std::min<std::size_t>(window, size - offset);
    // An exact-size copy, so that any read past the window is caught.
    std::vector<std::uint8_t> bytes(data + offset, data + offset + count);
    narrower.narrow(bytes.data(), bytes.size(), static_cast<int>(offset & 1));
    if (!whole_stream) dnc_reset_call(context);
    context.pc = static_cast<std::uint32_t>(offset);
    const std::uint32_t consumed = dunecore_decode_driver(bytes.data(), static_cast<std::uint32_t>(count), context);
    if (!whole_stream) dnc_list_sets(context, static_cast<std::uint32_t>(offset + count));
    offset += consumed == 0 ? 2 : consumed;
    context.error_code = 0;
  }
  if (whole_stream) dnc_list_sets(context, static_cast<std::uint32_t>(size));
  return 0;
}
