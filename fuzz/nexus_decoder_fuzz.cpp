// Fuzzed Nexus messages in random batches through decoders of architectures 4, 0, 1, 2 and 3 with the reference
// RISC-V image: messages parsed from fuzzed bytes with the N-Trace description or with the TQPU description (every
// field the data, status, error, watchpoint, timestamp, performance and task analyzers read), and messages built
// from raw field lists (any TCODE, the field names every analyzer reads, random widths, values and source ids). `decode` must
// never throw.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "nexus.decoder/DecoderUtils.h"
#include "nexus.decoder/NexusDecoder.h"
#include "nexus.parser/NexusParser.h"
#include "sym.services/SymbolServices.h"
#include "testing/TestData.h"

namespace {

// Raw messages draw their field names from this list; kFieldNameCount bounds the index picked.
const char* const kFieldNames[] = {
    "SRC",     "SYNC",    "ICNT",     "FADDR",    "UADDR", "HIST",   "BTYPE",   "RCODE",   "RDATA",  "CDF",
    "CDATA",   "CDATA1",  "CDATA2",   "EVCODE",   "TSTAMP", "X",     "STATUS",  "ID",      "PROCESS", "ETYPE",
    "ECODE",   "WPHIT",   "DSZ",      "DATA",     "DQTAG", "IDTAG",  "DQDATA",  "TCORR",   "TTYPE",  "CKSRC",
    "CKDF",    "CKDATA1", "CKDATA2",  "CKDATA3",  "AOTYPE", "TSTATE", "RDYSTATE", "OSCODE", "OSCOPE", "AID",
    "PRI",     "WQID",    "DD",       "FDSRC",    "CHANNEL", "SEL",   "PL",      "FCF",     "BDI",    "VA",
    "FQID_ICID_EPID"};
constexpr std::size_t kFieldNameCount = sizeof kFieldNames / sizeof kFieldNames[0];
// Named and unnamed ids of every layout, task and core-level ids of TQPU sources.
const std::uint32_t kSourceIds[] = {0, 1, 2, 3, 7, 0x10, 0x23, 0x45, 0x100, 0x120, 0x1FF, 0x200};

// Loaded on first use and shared by every decoder that asks for an image, so the ELF is read once
// per process.
std::shared_ptr<ov_sym_service::Executable> referenceImage() {
  static const std::shared_ptr<ov_sym_service::Executable> executable =
      ov_sym_service::get_executable_for_images({kt9test::testData("nexus-riscv-t1/test.elf")},
                                                "default");
  return executable;
}

// Architecture 0 gets four clusters, each with a cluster-level program and data client and four
// core-level program clients at 0x100 ORed with the getSrcId value; architecture 1 gets program
// clients for ids 0-3; every other architecture gets a single program client at id 0. Without an
// image the executable passed is null.
std::shared_ptr<Nexus::Decoder> makeDecoder(std::uint32_t arch, bool withImage) {
  auto decoder = Nexus::createNexusDecoder(arch, arch == 1 ? 1 : 2);
  auto executable = withImage ? referenceImage() : nullptr;
  if (arch == 0) {
    for (std::uint32_t cluster = 0; cluster < 4; ++cluster) {
      const std::uint32_t id = DecoderUtils::getSrcId(0, cluster, 0, 0);
      decoder->configureProgramTraceClientSimple(id, {}, executable, true);
      decoder->configureDataTraceClient(id, 0, 0, true);
      // The core-level clients of the performance and task-state messages.
      for (std::uint32_t core = 0; core < 4; ++core)
        decoder->configureProgramTraceClientSimple(0x100 | DecoderUtils::getSrcId(0, cluster, core, 0), {},
                                                   executable, true);
    }
    decoder->configureLUT({{1, 0x10000}, {2, 0x10100}, {5, ~std::uint64_t(0)}});
  } else if (arch == 1) {
    for (std::uint32_t core = 0; core < 4; ++core)
      decoder->configureProgramTraceClient(core, {}, executable, 0, 0, true, nullptr, false);
  } else {
    decoder->configureProgramTraceClient(0, {}, executable, 0x1000, 0x2000, true, nullptr, false);
  }
  return decoder;
}

// TCODE always comes first as a 6-bit value, followed by 0-14 fields whose names may repeat and
// whose widths run from 0 to 100 bits.
std::shared_ptr<vexaov::NexusMessage> rawMessage(FuzzedDataProvider& input) {
  std::vector<std::string> names{"TCODE"};
  std::vector<vexaov::FixedBitset> values{
      vexaov::FixedBitset(6, input.ConsumeIntegralInRange<unsigned>(0, 63))};
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 14);
  for (std::size_t i = 0; i < count; ++i) {
    names.push_back(kFieldNames[input.ConsumeIntegralInRange<std::size_t>(0, kFieldNameCount - 1)]);
    const unsigned width = input.ConsumeIntegralInRange<unsigned>(0, 100);
    vexaov::FixedBitset value(width, input.ConsumeIntegral<std::uint64_t>());
    // Widths above 64 are filled by cutting to 64 bits, appending 32-bit words while one more
    // still fits, and then resizing to the exact width: for 100 this gives 64, then 96, then 100;
    // for 70 no word is appended.
    if (width > 64) {
      value.resize(64);
      while (value.size() + 32 <= width) value.append32(input.ConsumeIntegral<std::uint32_t>());
      value.resize(width);
    }
    values.push_back(value);
  }
  // The source id is always one of kSourceIds.
  const std::uint32_t source = kSourceIds[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kSourceIds) - 1)];
  return std::make_shared<vexaov::NexusMessage>("raw", names, values, source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Both parsers are built once from their XML descriptions and kept across inputs, which is why
  // the chosen one is reset before each run.
  static vexaov::NexusParser ntraceParser(KT9_SOURCE_DIR "/samples/quorv_parser.xml");
  static vexaov::NexusParser tqpuParser(KT9_SOURCE_DIR "/nexus.decoder/tests/data/tqpu_messages.xml");
  static const std::uint32_t kArchitectures[] = {4, 0, 1, 3, 2};
  FuzzedDataProvider input(data, size);
  // Picks one of five architectures, then whether the decoder gets the reference image and which
  // parser reads the byte batches.
  const std::uint32_t arch = kArchitectures[input.ConsumeIntegralInRange<std::size_t>(0, 4)];
  auto decoder = makeDecoder(arch, input.ConsumeBool());
  vexaov::NexusParser& parser = input.ConsumeBool() ? tqpuParser : ntraceParser;
  parser.reset();
  Nexus::EventList events;
  while (input.remaining_bytes() > 0) {
    vexaov::NexusMessageList batch;
    // Each batch is either up to 256 bytes parsed into messages, with one more fuzzed flag passed
    // to the parser, or up to 16 raw messages.
    if (input.ConsumeBool()) {
      const std::vector<std::uint8_t> bytes =
          input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 256));
      parser.parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, batch, input.ConsumeBool(), 0);
    } else {
      const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 16);
      for (std::size_t i = 0; i < count; ++i) batch.push_back(rawMessage(input));
    }
    // Any exception from decode aborts the run, printing the message when it is a std::exception,
    // so the fuzzer reports it as a crash.
    try {
      decoder->decode(batch, events);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "decode threw: %s\n", error.what());
      std::abort();
    } catch (...) {
      std::abort();
    }
    // Events pile up across batches; clearing past 100000 bounds memory on long inputs.
    if (events.size() > 100000) events.clear();
  }
  return 0;
}
