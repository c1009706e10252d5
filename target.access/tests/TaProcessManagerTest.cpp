// Choosing the target-access process from a "Target Access" block.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <cctype>
#include <string>

#include "OutputCapture.h"
#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "target.access/TaProcessManager.h"
#include "testing/debugserver/DebugServerSim.h"

namespace {

using vexaov::MutableConfigBlock;

void addString(MutableConfigBlock& block, const std::string& name, const std::string& value) {
  auto a = vexaov::MutableStringAttribute::create(name, false);
  a->setValue(value);
  block.addMutableAttribute(*a);
}

// The enum offers a fixed set of choices; an empty values string leaves it with no value.
void addEnum(MutableConfigBlock& block, const std::string& name, const std::string& values) {
  auto a = vexaov::MutableEnumAttribute::create(name, false);
  a->setAvailableValues("BRQ,Logger,DWQ,KXW,big,little");
  if (!values.empty()) a->setValues(values);
  block.addMutableAttribute(*a);
}

void addUInt32(MutableConfigBlock& block, const std::string& name, std::uint32_t value) {
  auto a = vexaov::MutableUInt32Attribute::create(name, false);
  // Raising the maximum lets a port such as 70000 be stored as given.
  a->setMax(0xFFFFFFFFu);
  a->setValue(value);
  block.addMutableAttribute(*a);
}

// A complete debug-server block; `change` edits it before use.
std::shared_ptr<MutableConfigBlock> targetAccess(int port, const std::function<void(MutableConfigBlock&)>& change,
                                                 bool skipCore = false, const std::string& endianness = "little") {
  // The defaults describe a BRQ process for c0/soc/core on AXI. skipCore leaves out Core, and an
  // empty endianness leaves that enum unset.
  auto block = MutableConfigBlock::create("Target Access");
  addEnum(*block, "Target Access Method", "BRQ");
  addString(*block, "ServerAddress", "127.0.0.1");
  addUInt32(*block, "ServerPort", static_cast<std::uint32_t>(port));
  addString(*block, "Connection", "c0");
  addString(*block, "SOC", "soc");
  if (!skipCore) addString(*block, "Core", "core");
  addString(*block, "MemSpace", "AXI");
  addEnum(*block, "endianness", endianness);
  if (change) change(*block);
  return block;
}

// The result is 1 for BRQ, 128 for any other named method and 256 when none is found. A string
// TaType is checked first and case-sensitively, then the enum method. An attribute of the wrong
// kind, or an enum without a value, counts as absent.
TEST(TaProcessManager, ClassifiesTheAccessMethod) {
  struct Case {
    const char* name;
    std::function<void(MutableConfigBlock&)> build;
    int type;
  } cases[] = {
      {"no method", [](MutableConfigBlock&) {}, 256},
      {"TaType BRQ", [](MutableConfigBlock& b) { addString(b, "TaType", "BRQ"); }, 1},
      {"TaType Logger", [](MutableConfigBlock& b) { addString(b, "TaType", "Logger"); }, 128},
      {"TaType is case-sensitive", [](MutableConfigBlock& b) { addString(b, "TaType", "brq"); }, 128},
      {"method BRQ", [](MutableConfigBlock& b) { addEnum(b, "Target Access Method", "BRQ"); }, 1},
      {"method DWQ", [](MutableConfigBlock& b) { addEnum(b, "Target Access Method", "DWQ"); }, 128},
      {"method with no value", [](MutableConfigBlock& b) { addEnum(b, "Target Access Method", ""); }, 256},
      {"TaType wins",
       [](MutableConfigBlock& b) {
         addString(b, "TaType", "BRQ");
         addEnum(b, "Target Access Method", "Logger");
       },
       1},
      {"TaType of another kind counts as missing",
       [](MutableConfigBlock& b) {
         addUInt32(b, "TaType", 1);
         addEnum(b, "Target Access Method", "Logger");
       },
       128},
      {"method of another kind counts as missing",
       [](MutableConfigBlock& b) { addString(b, "Target Access Method", "BRQ"); }, 256},
  };
  auto client = std::make_shared<vexaov::TargetConfig_TaProcessClient>();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto block = MutableConfigBlock::create("Target Access");
    k.build(*block);
    EXPECT_EQ(TaProcessManager::instance().getTaType(client, block), k.type);
    // The overload taking the client's id must agree with the one taking the client, and a null
    // block gives 256.
    EXPECT_EQ(TaProcessManager::instance().getTaType(client->getId(), block), k.type);
  }
  EXPECT_EQ(TaProcessManager::instance().getTaType(client, nullptr), 256);
}

// A process is made only when BRQ is chosen and every setting is present with its expected kind.
// Otherwise the result is null.
TEST(TaProcessManager, CreatesTheDebugServerProcessOnlyFromACompleteBlock) {
  struct Case {
    const char* name;
    std::function<void(MutableConfigBlock&)> change;
    bool skipCore;
    std::string endianness;
    bool made;
  } cases[] = {
      {"complete", nullptr, false, "little", true},
      {"TaType BRQ over method Logger",
       [](MutableConfigBlock& b) {
         b.removeAttribute("Target Access Method");
         addEnum(b, "Target Access Method", "Logger");
         addString(b, "TaType", "BRQ");
       },
       false, "little", true},
      {"TaType of another method", [](MutableConfigBlock& b) { addString(b, "TaType", "DWQ"); }, false, "little",
       false},
      {"method Logger",
       [](MutableConfigBlock& b) {
         b.removeAttribute("Target Access Method");
         addEnum(b, "Target Access Method", "Logger");
       },
       false, "little", false},
      {"no Core", nullptr, true, "little", false},
      {"Core of another kind", [](MutableConfigBlock& b) { addEnum(b, "Core", "BRQ"); }, true, "little", false},
      {"no endianness value", nullptr, false, "", false},
      {"port of another kind",
       [](MutableConfigBlock& b) {
         b.removeAttribute("ServerPort");
         addString(b, "ServerPort", "1234");
       },
       false, "little", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    debugserver::DebugServerSim server;
    auto block = targetAccess(server.port(), k.change, k.skipCore, k.endianness);
    auto process = TaProcessManager::instance().createProcess("client", block);
    EXPECT_EQ(process != nullptr, k.made);
    // One accepted connection per process made and none otherwise, so an incomplete block is
    // rejected before any dialing.
    EXPECT_EQ(server.connectionsAccepted(), k.made ? 1 : 0);
    if (process) {
      EXPECT_EQ(process->getType(), 2);
      // The selected context joins Connection, SOC and Core with leading colons.
      EXPECT_EQ(server.currentContext(), ":c0:soc:core");
    }
  }
}

TEST(TaProcessManager, EndiannessAndPortReachTheProcess) {
  debugserver::DebugServerSim server;
  server.setMemory("AXI", 0x10, {0x11, 0x22, 0x33, 0x44});
  auto process = TaProcessManager::instance().createProcess("client", targetAccess(server.port(), nullptr, false, "big"));
  ASSERT_NE(process, nullptr);
  std::uint32_t word = 0;
  // The block's "big" reaches the process: stored bytes 11 22 33 44 are reversed as one element
  // and read as 0x11223344 on a little-endian host.
  ASSERT_TRUE(process->readMemory(ExtAddress(0x10, "AXI"), 4, 1, &word));
  EXPECT_EQ(word, 0x11223344u);

  // The manager passes any port on; the connection refuses one above 65535.
  tatest::CoutCapture capture;
  EXPECT_THROW(TaProcessManager::instance().createProcess("client", targetAccess(70000, nullptr)), std::runtime_error);
  EXPECT_EQ(capture.take(), "- 12:34:56.789 [vexa.ta.brq] ERROR: Cannot open a connection to server\n");
}

TEST(TaProcessManager, PlainSettingsMakeTheSameProcess) {
  debugserver::DebugServerSim server;
  // The plain-settings overload makes a process only for BRQ; Logger gives null.
  EXPECT_EQ(TaProcessManager::createProcess("Logger", "127.0.0.1", server.port(), "c0", "soc", "core", "AXI", "big"),
            nullptr);
  auto process = TaProcessManager::createProcess("BRQ", "127.0.0.1", server.port(), "c0", "soc", "core", "AXI", "big");
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->getType(), 2);
}

TEST(TaClient, TargetConfigClientHasAFreshUuid) {
  vexaov::TargetConfig_TaProcessClient a, b;
  // 8-4-4-4-12 lower-case hex digits, version 4, variant 10xx.
  const std::string id = a.getId();
  ASSERT_EQ(id.size(), 36u);
  for (size_t i = 0; i < id.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(id[i], '-') << id;
    } else {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(id[i])) || (id[i] >= 'a' && id[i] <= 'f')) << id;
    }
  }
  // Index 14 holds the version digit and index 19 the variant digit.
  EXPECT_EQ(id[14], '4') << id;
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
  EXPECT_NE(a.getId(), b.getId());
  // setParameters reports success, and the text stays empty.
  EXPECT_TRUE(a.setParameters(1, 2, 3));
  EXPECT_EQ(a.getText(), "");
}

}  // namespace
