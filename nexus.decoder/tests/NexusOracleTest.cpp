// The N-Trace reference example (a RISC-V program with its executed PCs) through kt9.decoder's pipeline with the
// Nexus builder: the recorded stream, and the execution re-encoded under this decoder's rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "analysisdata/TraceEvents.h"
#include "nexus.decoder/NexusZelkorDecoderBuilder.h"
#include "nexus.decoder/tests/NTraceReencoder.h"
#include "nexus.decoder/tests/ReferenceInputFolder.h"
#include "nexus.parser/ZelkorNexusParserLayer.h"
#include "pipeline/DecoderStack.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/ZelkorProperty.h"
#include "testing/TestRequirements.h"

namespace nexus_test {
namespace {

using zelkor::ZelkorProperty;

// The Nexus builder, keeping every event it hands on.
class RecordingNexusBuilder : public zelkor::NexusZelkorDecoderBuilder {
 public:
  using NexusZelkorDecoderBuilder::NexusZelkorDecoderBuilder;
  void decodeMessages(zelkor::MessageList& messages, std::uint8_t atbId, zelkor::EventList& events,
                      std::shared_ptr<vexaov::Plugin> decoder, std::string name) override {
    const std::size_t before = events.size();
    NexusZelkorDecoderBuilder::decodeMessages(messages, atbId, events, std::move(decoder), std::move(name));
    recorded.insert(recorded.end(), events.begin() + static_cast<std::ptrdiff_t>(before), events.end());
  }
  zelkor::EventList recorded;
};

// Runs the Nexus bytes through kt9.decoder's pipeline with the Nexus builder.
zelkor::EventList decodeThroughPipeline(const std::vector<std::uint8_t>& nexus, std::string* out = nullptr) {
  TestFolder folder;
  const InputFolder files = writeInputFolder(folder, nexus);
  const std::string& config = files.config;
  const std::string& input = files.input;

  auto properties = std::make_shared<vexaov::PropertiesHolder>();
  zelkor::DecoderStack stack = zelkor::buildDecoderStack(properties, [](std::shared_ptr<zelkor::IZelkor> inner) {
    return std::make_shared<zelkor::ZelkorNexusParserLayer>(std::move(inner));
  });
  auto builder = std::make_shared<RecordingNexusBuilder>(properties, zelkor::NexusZelkorDecoderBuilder::LookupTable());
  stack.decoders->registerBuilder(builder);
  auto& platform = *stack.platform;
  platform.setStringProperty(ZelkorProperty::InputFile, input);
  platform.setBoolProperty(ZelkorProperty::InputFromFiles, true);
  platform.setStringProperty(ZelkorProperty::ConfigurationFile, config);
  platform.setStringProperty(ZelkorProperty::NexusDescriptionFile, "");
  platform.setStringProperty(ZelkorProperty::OutputFormat, "none");
  platform.setBoolProperty(ZelkorProperty::OutputEnabled, false);
  platform.setUIntProperty(ZelkorProperty::ChunkSize, 4096);
  testing::internal::CaptureStdout();
  platform.start();
  platform.run(false, 3);
  platform.finish();
  const std::string printed = testing::internal::GetCapturedStdout();
  if (out) *out = printed;
  return builder->recorded;
}

// The executed addresses of the program events: each event's instructions from its start address (one per history
// entry) and the change-of-flow source. A leading one-instruction Linear event (the sync's marker, which the next
// walk repeats) is left out.
std::vector<std::uint64_t> executedAddresses(const zelkor::EventList& events, const Disassembly& code,
                                             std::vector<std::string>* errors = nullptr) {
  std::vector<std::uint64_t> addresses;
  bool first = true;
  for (const auto& event : events) {
    if (auto* error = dynamic_cast<const vexaov::ErrorEvent*>(event.get())) {
      if (errors) errors->push_back(error->getText());
      continue;
    }
    auto* program = dynamic_cast<const vexaov::AsmProgramTraceEvent*>(event.get());
    if (!program) continue;
    const std::uint32_t entries = program->getExecHistory().size();
    if (first && entries == 1 && dynamic_cast<const vexaov::AsmLinearProgramTraceEvent*>(program)) {
      first = false;
      continue;
    }
    first = false;
    std::uint64_t address = program->getAddress();
    for (std::uint32_t k = 0; k < entries; ++k) {
      addresses.push_back(address);
      auto it = code.find(address);
      address += it != code.end() ? it->second.size : 0;
    }
    if (auto* flow = dynamic_cast<const vexaov::AsmCOFProgramTraceEvent*>(program))
      if (flow->getSourceAddress() != ~std::uint64_t(0)) addresses.push_back(flow->getSourceAddress());
  }
  return addresses;
}

class NexusOracleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KT9_REQUIRE_COMMANDS("binutils-riscv64-linux-gnu", "riscv64-linux-gnu-objdump");
    KT9_REQUIRE_TEST_DATA("nexus-riscv-t1/test.elf");
    code = disassemble(oracleFolder() + "/test.elf");
    ASSERT_FALSE(code.empty()) << "riscv64-linux-gnu-objdump listed nothing for the reference image";
    pcs = readPcs(oracleFolder() + "/test-PCOUT.txt");
    ASSERT_EQ(pcs.size(), 164959u);
  }
  Disassembly code;
  std::vector<std::uint64_t> pcs;
};

// The recorded stream follows N-Trace's rules, not this decoder's: the first history bit is spent on the call at
// line 15 instead of the branch at line 38, so the addresses agree up to line 38 only.
TEST_F(NexusOracleTest, RecordedStreamAgreesUpToTheFirstBranchThatReadsAnotherBit) {
  std::string printed;
  const zelkor::EventList events = decodeThroughPipeline(readBytes(oracleFolder() + "/test-NEX.bin"), &printed);
  EXPECT_NE(printed.find("configured QUOR V core 32"), std::string::npos) << printed;
  std::vector<std::string> errors;
  const std::vector<std::uint64_t> addresses = executedAddresses(events, code, &errors);
  ASSERT_GE(addresses.size(), 39u);
  for (std::size_t i = 0; i < 39; ++i) EXPECT_EQ(addresses[i], pcs[i]) << "line " << i;
  if (addresses.size() > 39) {
    EXPECT_NE(addresses[39], pcs[39]);
  }
  // Message 2 carries a repeat count (RCODE 2), which this decoder refuses.
  bool refused = false;
  for (const std::string& error : errors)
    refused = refused || error.rfind("Unexpected Nexus Resource Full Message RCODE: 0x2Message 2: ResourceFull", 0) == 0;
  EXPECT_TRUE(refused);
}

TEST_F(NexusOracleTest, RecordedStreamThroughTheProgramEndsCleanlyWithTheRefusedRepeat) {
  TestFolder folder;
  const InputFolder files = writeInputFolder(folder, readBytes(oracleFolder() + "/test-NEX.bin"));
  const std::string rows = (folder.path() / "rows.csv").string();
  const std::string command = std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder -t '" + files.config + "' '" +
                              files.input + "' > '" + rows + "' 2> '" + (folder.path() / "err.txt").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(readText(rows).find("Unexpected Nexus Resource Full Message RCODE: 0x2"), std::string::npos);
}

struct FormCase {
  const char* name;
  Encoded (*write)(const std::vector<std::uint64_t>&, const Disassembly&);
  std::size_t messages;
};

class ReencodedFormTest : public NexusOracleTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ReencodedFormTest, EveryExecutedAddressIsDecoded) {
  const Encoded encoded = GetParam().write(pcs, code);
  EXPECT_EQ(encoded.unencodable, 0u);
  std::vector<std::string> errors;
  const std::vector<std::uint64_t> addresses = executedAddresses(decodeThroughPipeline(encoded.bytes), code, &errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // An independent model of the rules needs the same number of messages.
  EXPECT_EQ(encoded.messages, GetParam().messages);
  ASSERT_EQ(addresses.size(), pcs.size()) << encoded.messages << " messages";
  std::size_t firstDifference = pcs.size();
  for (std::size_t i = 0; i < pcs.size() && firstDifference == pcs.size(); ++i)
    if (addresses[i] != pcs[i]) firstDifference = i;
  EXPECT_EQ(firstDifference, pcs.size());
}

INSTANTIATE_TEST_SUITE_P(Forms, ReencodedFormTest,
                         ::testing::Values(FormCase{"history", writeHistoryForm, 558},
                                           FormCase{"branch", writeBranchForm, 8607}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nexus_test
