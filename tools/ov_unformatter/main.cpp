// ov_unformatter: splits a raw CoreSight-formatted trace file into one file per ATB ID, mixes all IDs into one file,
// or lists the payload runs.
#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/MappedFile.h"
#include "common/Version.h"
#include "unformatter/UnformatterOvPlugin.h"

namespace po = boost::program_options;

namespace {

const char* const kDescription =
    "This application extracts individual streams from a binary file that contains formatted frames produced by a "
    "Coresight v2.0 Trace Formatter. The output is stored in files named <prefix>_<sourceId>.bin where prefix may "
    "be submitted as a parameter and sourceId is the identifier of the source stream as found in the formatted "
    "file.";
const char* const kShortUsage =
    "Usage: ov_unformatter -h|-v|-s|-c <xml_config_file>|-p <prefix>|-l|-m|-i <input_file>";
const char* const kMissingInputUsage = "Usage: ov_unformatter [Options] <input_file>";

// The file is read in 16-byte pieces, each fed to the unformatter on its own; the pieces are cut from larger reads,
// or from the mapped file.
constexpr std::size_t kPieceSize = 16;
constexpr std::size_t kReadBlock = 1 << 20;
constexpr std::uint32_t kPiecesPerWrite = 4096;
// Whole frames go to the unformatter 1 MiB at a time; each ID's payload then leaves in one write.
constexpr std::size_t kFramesPerBatch = kReadBlock / kPieceSize;

const char kHexDigits[] = "0123456789abcdef";

// Lower-case hexadecimal without leading zeros.
void appendHex(std::string& text, unsigned value) {
  if (value >= 16) text += kHexDigits[(value >> 4) & 15];
  text += kHexDigits[value & 15];
}

// The diagnostics of one piece: its bytes from the last to the first, then one line per warning flag.
int showErrorMsg(std::uint32_t length, const std::uint8_t* data, std::uint32_t flags, std::uint32_t frameIndex) {
  std::cout.flush();  // keep the order of standard output and standard error lines on a terminal
  std::string bytes;
  for (std::uint32_t i = length; i-- > 0;) {
    bytes += kHexDigits[data[i] >> 4];
    bytes += kHexDigits[data[i] & 15];
  }
  std::cerr << "Frame data[127:0]: " << bytes << std::endl;
  static const std::pair<std::uint32_t, const char*> kTexts[] = {
      {vexaov::kUnformatError, "Unformatting error"},
      {vexaov::kUnformatIllegalAuxBit, "Warning: Auxiliary bit for source ID change at byte 14 is illegal"},
      {vexaov::kUnformatNoPayload, "Warning: There is no payload data between two source ID changes"},
      {vexaov::kUnformatTriggerData,
       "Warning: Trigger within the trace stream is accompanied by more than one byte of data"},
  };
  for (const auto& entry : kTexts) {
    if (flags & entry.first) std::cerr << "[Frame index " << frameIndex << "]" << entry.second << std::endl;
  }
  return 0;
}

// One output file per key (ATB ID, or 0 when mixing), created on the key's first payload.
class OutputFiles {
 public:
  explicit OutputFiles(std::string prefix) : m_Prefix(std::move(prefix)) {}

  void write(std::uint8_t key, const std::vector<std::uint8_t>& bytes) {
    Output& out = m_Outputs[key & 0x7F];
    if (!out.opened) open(out, key);
    if (out.stream) out.stream->write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }

  // Closes every file; false when a file could not be created or written.
  bool closeAll() {
    for (Output& out : m_Outputs) {
      if (!out.stream) continue;
      out.stream->close();
      if (!*out.stream) {
        std::cerr << "ERROR: Cannot write file: " << out.name << std::endl;
        m_Failed = true;
      }
      out.stream.reset();
    }
    return !m_Failed;
  }

 private:
  struct Output {
    bool opened = false;
    std::string name;
    std::unique_ptr<char[]> buffer;  // left uninitialised: pages that no small write needs are never touched
    std::unique_ptr<std::ofstream> stream;
  };

  void open(Output& out, std::uint8_t key) {
    out.opened = true;
    out.name = m_Prefix + "0x";
    appendHex(out.name, key);
    out.name += ".bin";
    out.buffer.reset(new char[kReadBlock]);
    out.stream = std::make_unique<std::ofstream>();
    out.stream->rdbuf()->pubsetbuf(out.buffer.get(), static_cast<long>(kReadBlock));
    out.stream->open(out.name, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out.stream->is_open()) {
      std::cerr << "ERROR: Cannot create file: " << out.name << std::endl;
      out.stream.reset();
      m_Failed = true;
    }
  }

  std::string m_Prefix;
  std::array<Output, 128> m_Outputs;
  bool m_Failed = false;
};

// Whether a formatter frame holds an ID change (an even byte with bit 0 set).
bool holdsIdChange(const std::uint8_t* frame) {
  // Bit 0 of every second byte of two 64-bit words, read in the machine's byte order.
  std::uint64_t words[2];
  std::memcpy(words, frame, 16);
  const std::uint64_t bit0 = (words[0] | words[1]) & 0x0101010101010101ULL;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return (bit0 & 0x0100010001000100ULL) != 0;
#else
  return (bit0 & 0x0001000100010001ULL) != 0;
#endif
}

// The frames that decide the unformatter's warnings after a frame boundary: the frame with the last ID change and
// the frame after it. Warnings depend on the current ID and on how far the last change has come (the ID before it
// only decides where payload goes), and the bytes of other frames do not change either. Feeding these two frames to
// a fresh unformatter therefore brings it into a state that raises the same warnings.
class StreamContext {
 public:
  // Takes note of `count` whole frames that follow the frames seen so far. Only the last frame with an ID change
  // and the frame after it matter, so the frames are searched from the end.
  void add(const std::uint8_t* frames, std::size_t count) {
    std::size_t last = count;
    while (last > 0 && !holdsIdChange(frames + (last - 1) * kPieceSize)) --last;
    if (last > 0) {
      std::memcpy(m_Last, frames + (last - 1) * kPieceSize, kPieceSize);
      m_HasLast = true;
      m_HasAfter = last < count;
      if (m_HasAfter) std::memcpy(m_After, frames + last * kPieceSize, kPieceSize);
    } else if (count > 0 && m_HasLast && !m_HasAfter) {
      std::memcpy(m_After, frames, kPieceSize);
      m_HasAfter = true;
    }
  }
  void prime(vexaov::UnformatterOvPlugin& unformatter) const {
    vexaov::AtbPayloadMap ignored;
    if (m_HasLast) unformatter.unformat(m_Last, kPieceSize, 0, ignored);
    if (m_HasAfter) unformatter.unformat(m_After, kPieceSize, 0, ignored);
  }

 private:
  std::uint8_t m_Last[kPieceSize] = {};
  std::uint8_t m_After[kPieceSize] = {};
  bool m_HasLast = false, m_HasAfter = false;
};

// Writes and empties what the unformatter has stored: runs (all to key 0 when mixing) or the payload per ID.
void writePayload(OutputFiles& outputs, vexaov::AtbPayloadRuns& runs, vexaov::AtbPayloadMap& perId, bool mix) {
  for (const auto& run : runs) outputs.write(mix ? 0 : run.first, run.second);
  runs.clear();
  for (auto& entry : perId) {
    if (entry.second.empty()) continue;
    outputs.write(entry.first, entry.second);
    entry.second.clear();  // keeps its capacity for the next batch
  }
}

void listRuns(const vexaov::AtbPayloadRuns& runs, std::string& text) {
  for (const auto& run : runs) {
    text += "SrcId 0x";
    appendHex(text, run.first);
    text += " len= ";
    text += std::to_string(run.second.size());
    text += ": ";
    for (std::uint8_t byte : run.second) {
      text += "0x";
      appendHex(text, byte);
      text += ' ';
    }
    text += '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  po::options_description visible("Options", 80, 40);
  visible.add_options()
      ("help,h", "Displays this help message")
      ("include-sync,s",
       "Specifies whether the formatted stream includes synchronization messages or not.If this option exists, the "
       "unformatting algorithm starts after the first synchronization packet. Once synchronized, all subsequend "
       "synchronization packets will be discarded.")
      ("output-prefix,p", po::value<std::string>()->default_value("out_"), "Prefix of output files")
      ("list,l",
       "Outputs a text representation of the formatted file to stdout. This includes source interleaving "
       "information.")
      ("config-file,c", po::value<std::string>(), "Path to the xml configuration file")
      ("version,v", "  Shows version info")
      ("mix,m", "  Mix all ATB IDs in a single output file");
  po::options_description hidden("Hidden options", 80, 40);
  hidden.add_options()("input-file,i", po::value<std::string>(), "Input file");
  po::options_description all;
  all.add(visible).add(hidden);
  po::positional_options_description positional;
  positional.add("input-file", 1);

  po::variables_map vm;
  try {
    po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), vm);
    po::notify(vm);
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << std::endl << std::endl;
    return 1;
  }

  if (vm.count("help")) {
    std::cout << kDescription << std::endl << kShortUsage << std::endl << visible << std::endl;
    return 1;
  }
  if (vm.count("version")) {
    std::cout << kDescription << std::endl << "Version: " << vexaov::versionText() << std::endl;
    return 0;
  }
  const bool includeSync = vm.count("include-sync") != 0;
  if (includeSync) std::cout << "INFO: Algorithm will synchronize with Formatter Frame Sync packets" << std::endl;
  if (vm.count("config-file")) {
    std::cout << "INFO: Using config file: " << vm["config-file"].as<std::string>() << std::endl;
  }
  if (!vm.count("input-file")) {
    std::cerr << kMissingInputUsage << std::endl << visible << std::endl;
    return 1;
  }
  const bool mix = vm.count("mix") != 0;
  if (mix) std::cout << "INFO: Algorithm will mix all ATB Ids in a single output file" << std::endl;
  const bool list = vm.count("list") != 0;

  std::shared_ptr<vexaov::UnformatterOvPlugin> unformatter;
  try {
    unformatter = std::make_shared<vexaov::UnformatterOvPlugin>();
  } catch (const std::bad_alloc&) {
  }
  if (!unformatter) {
    std::cerr << "Unable to allocate memory for UnformatterOvPluginSPl" << std::endl;
    return -12;
  }
  if (vm.count("config-file")) {
    // Kept by the plugin; the unformatting itself does not change with it.
    unformatter->setConfig(vexaov::Plugin::loadConfigFromXml(vm["config-file"].as<std::string>()));
  }

  const std::string inputPath = vm["input-file"].as<std::string>();
  boost::system::error_code ignored;
  std::ifstream input;
  if (!boost::filesystem::is_directory(inputPath, ignored)) input.open(inputPath, std::ios::binary);
  if (!input.is_open()) {
    std::cerr << "Cannot open file: " << inputPath << std::endl;
    return 1;
  }

  std::cout << "Processing..." << std::endl;
  OutputFiles outputs(vm["output-prefix"].as<std::string>());
  const bool split = !list && !mix;
  vexaov::AtbPayloadRuns runs;
  vexaov::AtbPayloadMap perId;
  std::string listing;
  const std::uint32_t flags = includeSync ? vexaov::kUnformatSyncPackets : 0;
  // The bytes come from `input` through `block`, or all at once from the mapped file (a regular file: a pipe is
  // read block by block).
  vexaov::MappedFile mapped;
  std::vector<std::uint8_t> block;
  const std::uint8_t* bytes = nullptr;
  std::size_t have = 0, pos = 0;
  bool inputEnded = false;
  if (mapped.map(inputPath)) {
    input.close();
    bytes = mapped.bytes();
    have = mapped.size();
    inputEnded = true;
  } else {
    block.resize(kReadBlock);
    bytes = block.data();
  }
  // Without listing and synchronisation packets, the 16-byte pieces are whole frames and the result of a piece is the
  // flags of its frame, so a batch of pieces fed in one call gives the same payload, and a zero result means that no
  // piece would have raised a flag. When a batch does raise one, a second unformatter, brought into the state of the
  // batch's start, goes through the batch piece by piece to show the diagnostics of each piece.
  const bool batches = !list && !includeSync;
  StreamContext context;
  std::uint32_t readCounter = 0, piecesSinceWrite = 0;
  for (;;) {
    if (have - pos < kPieceSize && !inputEnded) {
      std::copy(block.begin() + static_cast<long>(pos), block.begin() + static_cast<long>(have), block.begin());
      have -= pos;
      pos = 0;
      input.read(reinterpret_cast<char*>(block.data() + have), static_cast<long>(block.size() - have));
      have += static_cast<std::size_t>(input.gcount());
      inputEnded = !input;
    }
    const std::size_t frames = std::min<std::size_t>((have - pos) / kPieceSize, kFramesPerBatch);
    if (batches && frames > 0) {
      const std::uint8_t* batch = bytes + pos;
      const auto length = static_cast<std::uint32_t>(frames * kPieceSize);
      const std::uint32_t result = split ? unformatter->unformat(batch, length, flags, perId)
                                         : unformatter->unformat(batch, length, flags, runs);
      if (result != 0) {
        vexaov::UnformatterOvPlugin replay;
        context.prime(replay);
        vexaov::AtbPayloadMap ignored;
        for (std::size_t i = 0; i < frames; ++i) {
          const std::uint8_t* piece = batch + i * kPieceSize;
          const std::uint32_t pieceResult = replay.unformat(piece, kPieceSize, flags, ignored);
          ignored.clear();
          if (pieceResult != 0) {
            showErrorMsg(kPieceSize, piece, pieceResult, readCounter + static_cast<std::uint32_t>(i));
          }
        }
      }
      context.add(batch, frames);
      pos += frames * kPieceSize;
      readCounter += static_cast<std::uint32_t>(frames);
      writePayload(outputs, runs, perId, mix);
      continue;
    }
    const std::size_t n = std::min(kPieceSize, have - pos);
    const std::uint8_t* piece = bytes + pos;
    pos += n;

    // Split mode keeps the payload per ID (the files need nothing else); mixing and listing need the runs.
    const std::uint32_t result = split ? unformatter->unformat(piece, static_cast<std::uint32_t>(n), flags, perId)
                                       : unformatter->unformat(piece, static_cast<std::uint32_t>(n), flags, runs);
    if (result != 0) {
      showErrorMsg(static_cast<std::uint32_t>(n), piece, result, readCounter);
      if (result & vexaov::kUnformatError) break;
    }
    const bool ended = n < kPieceSize;  // a short or empty piece means the input has ended
    if (list) {
      // The listing shows the runs of each piece.
      listRuns(runs, listing);
      std::cout << listing;
      listing.clear();
      runs.clear();
    } else if (ended || ++piecesSinceWrite >= kPiecesPerWrite) {
      // Files receive the same bytes in the same order whether they are written after every piece or after a
      // batch of pieces; batches spare the containers a new entry per piece.
      writePayload(outputs, runs, perId, mix);
      piecesSinceWrite = 0;
    }
    if (ended) break;
    ++readCounter;
  }
  writePayload(outputs, runs, perId, mix);
  const bool written = outputs.closeAll();

  if (includeSync && !unformatter->isSynchronized()) {
    std::cout << "WARNING: No synchronization packet found in the input file" << std::endl;
  }
  std::cout << "Done." << std::endl;
  return written ? 0 : 1;
}
