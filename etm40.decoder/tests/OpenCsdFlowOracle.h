#pragma once
// Program flow of a trace snapshot as OpenCSD's trc_pkt_lister decodes it and as kt9.decoder's csv rows show it:
// executed addresses, taken branches (source, target) and lost positions, per trace ID.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ETM4_0 {
namespace testing {

// An empty folder of its own under the test's temporary folder.
std::string freshFolder(const std::string& name);
std::string readText(const std::string& path);
// The hexadecimal number right after the first `tag` in `text`; false when there is none.
bool hexAfter(const std::string& text, const std::string& tag, std::uint64_t& value);

// Target of a taken branch whose destination never came.
constexpr std::uint64_t kNoTarget = ~std::uint64_t(0);

struct Flow {
  std::vector<std::uint64_t> executed;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> taken;
  std::vector<std::uint64_t> lost;
  std::vector<std::size_t> executedBeforeLost;  // size of `executed` at each lost position
};
using Flows = std::map<unsigned, Flow>;  // by trace ID

// One trace unit of a snapshot with its core.
struct SnapshotCore {
  std::string coreName, coreType;
  unsigned traceId = 0;
  std::uint32_t commitOption = 1, maxSpeculationDepth = 0;
  bool returnStack = false;  // TRCCONFIGR.RS
  // Widths of the context packet's VMID and context ID in bits (TRCIDR2 VMIDSIZE and CIDSIZE).
  std::uint32_t vmidBits = 8, contextIdBits = 32;
};

// A memory dump of a snapshot, made into an ELF image linked at its address.
struct SnapshotImage {
  std::string dumpFile;  // relative to the snapshot folder
  std::uint64_t address = 0, length = 0;
};

struct Snapshot {
  std::string folder;
  std::vector<SnapshotCore> cores;
  std::vector<SnapshotImage> images;
  std::string traceFile;  // relative to the snapshot folder
  bool formatted = true;  // CoreSight frames; else the bytes of the one trace unit
};

// `bufferName`: the trace buffer to read (its "name"); "" for the first one listed, as the lister takes.
Snapshot readSnapshot(const std::string& folder, const std::string& bufferName = "");

// Runs `trc_pkt_lister -decode` on the snapshot (on the buffer named `bufferName`, "" for the first); instruction
// ranges are expanded by `instructionSizes` (address -> size; 4 bytes where the map has no entry).
// Ranges of more than `longestRange` instructions are left out with the ADDR_NACC that ends them (1.3.3 walks
// from an exception's position to a return address lying behind it until memory ends).
Flows listerFlows(const std::string& snapshotFolder, const std::map<std::uint64_t, std::uint32_t>& instructionSizes,
                  const std::string& bufferName = "", std::uint64_t longestRange = ~std::uint64_t(0));
// The flows of a listing the lister wrote with -decode or -decode_only.
Flows readListerFlows(const std::string& listing, const std::map<std::uint64_t, std::uint32_t>& instructionSizes,
                      std::uint64_t longestRange = ~std::uint64_t(0));

// Makes ELF images of the snapshot's dumps in `work` (byte exact, linked at their addresses); `elfFormat` as
// llvm-objcopy names it. Returns the image paths.
std::vector<std::string> buildImages(const Snapshot& snapshot, const std::string& work,
                                     const std::string& elfFormat = "elf64-littleaarch64");

// Writes a platform description of the snapshot's cores with `images` as every core's "Target Images" and the
// trace in CoreSight frames; returns {platform file, trace file}.
std::pair<std::string, std::string> writeDecoderInputs(const Snapshot& snapshot, const std::vector<std::string>& images,
                                                       const std::string& work);

// Runs kt9.decoder; returns the csv text ("" when the run failed, with the failure reported).
std::string runDecoder(const std::string& platform, const std::string& trace, const std::string& work,
                       const std::string& chunk);
// The cells of one csv row: index, source, type, key, key, description (quoted when it holds commas), address,
// destination, ...
std::vector<std::string> csvRowFields(const std::string& line);
// The flows of the csv rows, by trace ID of the source names `writeDecoderInputs` gave.
Flows csvFlows(const std::string& csv, const Snapshot& snapshot);

// Frames of a CoreSight formatter carrying `bytes` for trace ID `id`.
std::vector<std::uint8_t> coreSightFrames(unsigned id, const std::vector<std::uint8_t>& bytes);

// The lost positions where the flow left known code: a loss with no instruction executed since the one before
// repeats it (the lister names every walk that finds no code, we the first one).
std::vector<std::uint64_t> departures(const Flow& flow);

// Compares the flows of one trace ID (their lost positions as departures); returns "" or a description of the
// first difference.
std::string compareFlows(const Flow& theirs, const Flow& ours);

}  // namespace testing
}  // namespace ETM4_0
