// Fuzzed Nexus messages in random batches through decoders of architectures 4, 0, 1 and 3 with the reference
// RISC-V image: messages parsed from fuzzed bytes with the N-Trace description, and messages built from raw field
// lists (program-flow TCODEs and field names, random widths and values). `decode` must never throw.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "nexus.decoder/DecoderUtils.h"
#include "nexus.decoder/NexusDecoder.h"
#include "nexus.parser/NexusParser.h"
#include "sym.services/SymbolServices.h"

namespace {

const char* const kFieldNames[] = {"SRC",   "SYNC", "ICNT",  "FADDR", "UADDR", "HIST",   "BTYPE",  "RCODE",
                                   "RDATA", "CDF",  "CDATA", "CDATA1", "CDATA2", "EVCODE", "TSTAMP", "X"};
const unsigned kTcodes[] = {3, 4, 9, 11, 12, 27, 28, 29, 33, 0, 1, 2, 5, 53, 56, 63};

std::shared_ptr<ov_sym_service::Executable> referenceImage() {
  static const std::shared_ptr<ov_sym_service::Executable> executable =
      ov_sym_service::get_executable_for_images({KT9_SOURCE_DIR "/../shared/oracles/nexus-riscv-t1/test.elf"},
                                                "default");
  return executable;
}

std::shared_ptr<Nexus::Decoder> makeDecoder(std::uint32_t arch, bool withImage) {
  auto decoder = Nexus::createNexusDecoder(arch, arch == 1 ? 1 : 2);
  auto executable = withImage ? referenceImage() : nullptr;
  if (arch == 0) {
    for (std::uint32_t cluster = 0; cluster < 4; ++cluster) {
      const std::uint32_t id = DecoderUtils::getSrcId(0, cluster, 0, 0);
      decoder->configureProgramTraceClientSimple(id, {}, executable, true);
      decoder->configureDataTraceClient(id, 0, 0, true);
    }
  } else if (arch == 1) {
    for (std::uint32_t core = 0; core < 4; ++core)
      decoder->configureProgramTraceClient(core, {}, executable, 0, 0, true, nullptr, false);
  } else {
    decoder->configureProgramTraceClient(0, {}, executable, 0x1000, 0x2000, true, nullptr, false);
  }
  return decoder;
}

std::shared_ptr<vexaov::NexusMessage> rawMessage(FuzzedDataProvider& input) {
  std::vector<std::string> names{"TCODE"};
  std::vector<vexaov::FixedBitset> values{
      vexaov::FixedBitset(6, kTcodes[input.ConsumeIntegralInRange<std::size_t>(0, 15)])};
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 8);
  for (std::size_t i = 0; i < count; ++i) {
    names.push_back(kFieldNames[input.ConsumeIntegralInRange<std::size_t>(0, 15)]);
    const unsigned width = input.ConsumeIntegralInRange<unsigned>(0, 100);
    vexaov::FixedBitset value(width, input.ConsumeIntegral<std::uint64_t>());
    if (width > 64) {
      value.resize(64);
      while (value.size() + 32 <= width) value.append32(input.ConsumeIntegral<std::uint32_t>());
      value.resize(width);
    }
    values.push_back(value);
  }
  return std::make_shared<vexaov::NexusMessage>("raw", names, values, input.ConsumeIntegralInRange<std::uint32_t>(0, 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexaov::NexusParser parser(KT9_SOURCE_DIR "/nexus.parser/tests/data/ntrace_messages.xml");
  static const std::uint32_t kArchitectures[] = {4, 0, 1, 3};
  FuzzedDataProvider input(data, size);
  const std::uint32_t arch = kArchitectures[input.ConsumeIntegralInRange<std::size_t>(0, 3)];
  auto decoder = makeDecoder(arch, input.ConsumeBool());
  parser.reset();
  Nexus::EventList events;
  while (input.remaining_bytes() > 0) {
    vexaov::NexusMessageList batch;
    if (input.ConsumeBool()) {
      const std::vector<std::uint8_t> bytes =
          input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 256));
      parser.parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, batch, true, 0);
    } else {
      const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 16);
      for (std::size_t i = 0; i < count; ++i) batch.push_back(rawMessage(input));
    }
    try {
      decoder->decode(batch, events);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "decode threw: %s\n", error.what());
      std::abort();
    } catch (...) {
      std::abort();
    }
    if (events.size() > 100000) events.clear();
  }
  return 0;
}
