// Debug Status, Device ID, Ownership Trace, Error and Watchpoint, through the decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysisdata/TraceDataSet.h"
#include "nexus.decoder/tests/EventLines.h"
#include "nexus.parser/NexusParser.h"
#include "nexus.parser/tests/NTraceDump.h"
#include "nexus.parser/tests/NexusStreamWriter.h"

namespace nexus_test {
namespace {

using ::testing::ElementsAre;

// Debug Status (TCODE 0) gives one Info line whose states depend on the architecture; arch 0 shows
// 0x80 alone as only debug mode, so 0x84 adds the halt through 0x04, while arch 1 with 0x1 prints
// no state after the colon.
TEST(DebugStatusTest, StateTextsByArchitecture) {
  struct Case {
    std::uint32_t arch;
    std::uint32_t status;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "Debug status = 0x0: Core running."},
      {0, 0x84, "Debug status = 0x84: Core halted. Core in debug mode."},
      {0, 0x80, "Debug status = 0x80: Core in debug mode."},
      {1, 0x8, "Debug status = 0x8: Core stopped."},
      {1, 0x3C, "Debug status = 0x3c: Core waiting."},
      {1, 0x1, "Debug status = 0x1:"},
      {3, 0x8008, "Debug status = 0x8008: Core halted. Power management stop."},
      {4, 0, "Debug status = 0x0: Core running."},
      {4, 0xFFFF,
       "Debug status = 0xffff: Core halted. Power management halt. dnh instruction halt. Debug event halt. External "
       "debug request halt. RUNN event halt. WAIT state due to WAIT instruction. Stopped state. Power management "
       "stop. External stop event."},
  };
  for (const Case& c : cases) {
    // A fresh rig per case, so the single event is numbered 1; a status event carries
    // configuration id -1.
    LineRig rig(c.arch, {});
    EXPECT_THAT(rig.runLines({message(0, {{"STATUS", c.status}})}), ElementsAre(std::string("Info: ") + c.text));
    EXPECT_EQ(eventNumber(*rig.events[0]), 1u);
    EXPECT_EQ(rig.events[0]->getTraceConfigurationId(), -1);
  }
}

// Architecture 3 with timestamps expected: the earlier TCODE 9 message takes index 0, so the
// Device ID message is message 1, and its event reports source 0 and time index 0 although the
// message came from source 7 with TSTAMP 500.
TEST(DeviceIdTest, R900ReportsTheIdForNoSource) {
  LineRig rig(3, {}, true);
  rig.run({message(9, {{"X", 1}})});  // message index 0
  EXPECT_THAT(rig.runLines({message(1, {{"ID", 0x1234}, {"TSTAMP", 500}}, 7)}),
              ElementsAre("Info: Device id = 0x00001234: OV2."));
  EXPECT_EQ(rig.events[0]->getTraceSourceId(), 0);
  EXPECT_EQ(rig.events[0]->getIndex(), 0u);
  EXPECT_EQ(messageIndex(*rig.events[0]), 1u);
}

// The same PROCESS twice on architectures 0 and 1: the first sets the source's software context
// and registers it in the data set, the second must not register a new one.
TEST(OwnershipTest, ProcessIdBecomesTheSoftwareContextOnce) {
  for (std::uint32_t arch : {0u, 1u}) {
    LineRig rig(arch, {});
    rig.at(0x1000);
    EXPECT_THAT(rig.runLines({message(2, {{"PROCESS", 7}})}), ElementsAre("Software 7"));
    EXPECT_EQ(rig.program().softwareContextId, 7u);
    EXPECT_EQ(rig.events[0]->getSoftwareContextId(), 7);
    const auto dataSet = rig.context().getTraceDataSet();
    const auto registered = dataSet->getSoftwareContext(7);
    ASSERT_TRUE(registered);
    rig.run({message(2, {{"PROCESS", 7}})});
    // Pointer equality shows the data set kept the context created by the first message.
    EXPECT_EQ(dataSet->getSoftwareContext(7), registered);
  }
}

TEST(OwnershipTest, ProcessTypesOfR900AndRiscv) {
  struct Case {
    std::uint32_t arch;
    bool fullProcessFlag;  // the source's DC1[OTS]
    std::uint64_t process;
    std::vector<std::string> events;
    std::uint32_t softwareId;
    std::uint32_t hardwareId;
  };
  // All bits set marks an id the message left unset.
  const std::uint32_t none = 0xFFFFFFFFu;
  // The low bits of PROCESS pick the form: 0 puts the software id from bit 4 ((0x55 << 4) reads as
  // 85), 1 puts a hardware id there and reports software as -1, 2 splits the field as the comments
  // below describe; in the two flag-set cases bit 37 chooses guest supervisor (set) over
  // hypervisor (clear).
  const Case cases[] = {
      {3, false, (0x55 << 4) | 0, {"Software 85"}, 85, none},
      {3, false, (0x12 << 4) | 1, {"Software -1", "Hardware 0x12"}, none, 0x12},
      // Flag clear: 8-bit process above bit 5, the hardware context above bit 14, user mode by bit 4.
      {3, false, 2 | 0x10 | (0x2A << 5) | (std::uint64_t(0x33 << 1) << 13),
       {"Software 42", "Hardware 0x33", "Info: Work mode = user mode"}, 42, 0x33},
      // Flag set: the process id runs from bit 5, the hardware context above bit 38.
      {2, true, 2 | (0x7 << 5) | (std::uint64_t((0x44 << 1) | 1) << 37),
       {"Software 7", "Hardware 0x44", "Info: Work mode = guest supervisor mode"}, 7, 0x44},
      {3, true, 2 | (0x9 << 5) | (std::uint64_t(0x44 << 1) << 37),
       {"Software 9", "Hardware 0x44", "Info: Work mode = hypervisor mode"}, 9, 0x44},
      {4, false, (0x66 << 4) | 0, {"Software 102"}, 102, none},
      {4, false, (0x13 << 4) | 1, {"Software -1", "Hardware 0x13"}, none, 0x13},
  };
  for (const Case& c : cases) {
    LineRig rig(c.arch, {});
    // Configures source 0 again, with no executable and the case's DC1[OTS] flag.
    rig.decoder->configureProgramTraceClient(0, {}, nullptr, 0, 0, false, nullptr, c.fullProcessFlag);
    rig.at(0x1000);
    // The field is 48 bits wide, since the default 32 would drop the hardware context bits above
    // bit 32.
    EXPECT_EQ(rig.runLines({message(2, {{"PROCESS", c.process, 48}})}), c.events) << c.process;
    for (std::size_t i = 0; i < rig.events.size(); ++i) {
      EXPECT_EQ(eventNumber(*rig.events[i]), i + 1);
      // Every event carries the ids as they stand after the message.
      if (i > 0) EXPECT_EQ(rig.events[i]->getHardwareContextId(), static_cast<int>(c.hardwareId));
    }
    EXPECT_EQ(rig.program().softwareContextId, c.softwareId);
    EXPECT_EQ(rig.program().hardwareContextId, c.hardwareId);
    // A hardware id set by the message must also be registered in the data set.
    if (c.hardwareId != none) EXPECT_TRUE(rig.context().getTraceDataSet()->getHardwareContext(c.hardwareId));
  }
}

// Each refused message yields exactly one error event and leaves the preset software context 5
// unchanged.
TEST(OwnershipTest, BadMessagesAreRefused) {
  struct Case {
    std::uint32_t arch;
    std::vector<Field> fields;
    const char* text;
  };
  const Case cases[] = {
      {0, {{"X", 1}}, "Invalid PROCESS Field"},
      {3, {{"PROCESS", 3}}, "Invalid Nexus Ownership Trace Message type: 0x3"},
      {4, {{"PROCESS", 2}}, "Invalid Nexus Ownership Trace Message type: 0x2"},
  };
  for (const Case& c : cases) {
    LineRig rig(c.arch, {});
    rig.at(0x1000);
    rig.program().softwareContextId = 5;
    const auto out = rig.runLines({message(2, c.fields)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(startsWith(out[0], std::string("Error 0 0x0: ") + c.text)) << out[0];
    EXPECT_EQ(rig.program().softwareContextId, 5u);
  }
}

// An Error message (TCODE 8) with a 4-bit ETYPE and an 8-bit ECODE.
std::shared_ptr<vexaov::NexusMessage> error(std::uint32_t type, std::uint32_t code, std::uint32_t source = 0) {
  return message(8, {{"ETYPE", type, 4}, {"ECODE", code, 8}}, source);
}

// ETYPE 0 with ECODE 0x4 on a synchronized source: both addresses fall to kUnknown and the source
// loses sync, while the event keeps software context 3 and, unlike the status events,
// configuration id 0.
TEST(ErrorTest, LostProgramTraceUnsynchronizesTheSource) {
  LineRig rig(0, {});
  rig.at(0x1000);
  rig.program().softwareContextId = 3;
  EXPECT_THAT(rig.runLines({error(0, 0x4)}),
              ElementsAre("Error 0 0x4: Nexus message(s) lost due to on-chip message queue overrun. Program Trace "
                          "Message(s) lost. "));
  EXPECT_EQ(rig.program().currentAddress, kUnknown);
  EXPECT_EQ(rig.program().lastAddress, kUnknown);
  EXPECT_FALSE(rig.program().synchronized);
  EXPECT_EQ(rig.events[0]->getSoftwareContextId(), 3);
  EXPECT_EQ(rig.events[0]->getTraceConfigurationId(), 0);
  EXPECT_EQ(eventNumber(*rig.events[0]), 1u);
}

// The TCODE 13 data message first gives source 0 a data address, so the reset to kUnknown by ETYPE
// 1, ECODE 0x2 is visible.
TEST(ErrorTest, LostDataTraceForgetsTheDataAddress) {
  LineRig rig(0, {});
  rig.run({message(13, {{"DSZ", 1}, {"FADDR", 0x1000}, {"DATA", 1}})});
  EXPECT_THAT(rig.runLines({error(1, 0x2)}),
              ElementsAre("Error 1 0x2: Nexus message(s) lost due to on-chip contention with higher priority "
                          "messages. Data Trace Message(s) lost. "));
  EXPECT_EQ(rig.context().getDataTraceInfoMap().at(0).dataTrace->currentAddress, kUnknown);
  EXPECT_EQ(rig.events[0]->getTraceConfigurationId(), -1);
}

// Texts per architecture: arch 0 ECODE 0x31 lists three lost kinds, arch 4 ECODE 0x13 names no
// kind, and a refused type or an unexpected source reads as type 0, code 0.
TEST(ErrorTest, TextsAndRefusals) {
  struct Case {
    std::uint32_t arch;
    std::uint32_t type;
    std::uint32_t code;
    std::uint32_t source;
    const char* expected;  // the event, or the start of the failed message's error text
  };
  const Case cases[] = {
      {0, 5, 0x31, 0x1FF,
       "Error 5 0x31: Invalid access opcode (Nexus Register unimplemented). Watchpoint Trace Message(s) lost. Status "
       "Message(s) lost. Data Acquisition Message(s) lost. "},
      {0, 0, 0x8, 0, "Error 0 0x8: Nexus message(s) lost due to on-chip message queue overrun. Ownership Trace "
                     "Message(s) lost. "},
      {0, 2, 0x1, 0, "Error 0 0x0: Invalid Nexus error type: 2"},
      {0, 0, 0x1, 0x200, "Error 0 0x0: Unexpected Nexus error message. Source = 0x200"},
      {1, 0, 0x1, 0, "Error 0 0x0: Unexpected Nexus error message. Source = 0x0"},
      {3, 0, 0x1, 0, "Error 0 0x0: Unexpected Nexus error message. Source = 0x0"},
      {4, 1, 0x24, 0, "Error 1 0x24: Nexus message(s) lost due to on-chip contention with higher priority messages. "
                      "Program Trace Data Acquisition Message(s) lost. "},
      {4, 0, 0x13, 9, "Error 0 0x13: Nexus message(s) lost due to on-chip message queue overrun."},
      {4, 5, 0x1, 0, "Error 0 0x0: Invalid Nexus error type: 5"},
      {4, 0, 0x1, 0x10, "Error 0 0x0: Unexpected Nexus error message. Source = 0x10"},
  };
  for (const Case& c : cases) {
    LineRig rig(c.arch, {});
    // The case's source needs its own client, or the at() lookup below throws.
    rig.decoder->configureProgramTraceClient(c.source, {}, nullptr, 0, 0, false, nullptr, false);
    // Lost program or ownership trace is program trace: only synchronized sources get it through.
    rig.context().getProgramTraceInfoMap().at(c.source).programTrace->synchronized = true;
    const auto out = rig.runLines({error(c.type, c.code, c.source)});
    ASSERT_EQ(out.size(), 1u) << c.expected;
    EXPECT_TRUE(startsWith(out[0], c.expected)) << out[0];
  }
  LineRig rig(0, {});
  // With no ECODE field the message is refused.
  const auto out = rig.runLines({message(8, {{"ETYPE", 0}})});
  EXPECT_TRUE(startsWith(out.at(0), "Error 0 0x0: Invalid ECODE field")) << out[0];
}

// Watchpoint (TCODE 15): architecture 0 names the hit bits for sources 0 and 0x1C5 but numbers
// them for 0x200, as architectures 1, 3 and 4 do; 0x11 is bits 0 and 4, so "#0" and "#4" or IAC1
// and DAC1, and some bits, such as arch 4's 0x8000 or arch 0's 0x3C0, give no signal.
TEST(WatchpointTest, NamedOnTqpuSourcesNumberedElsewhere) {
  struct Case {
    std::uint32_t arch;
    std::uint32_t source;
    std::uint32_t hits;
    std::vector<std::string> signals;
  };
  const Case cases[] = {
      {0, 0, 0x11, {"Signal: IAC1 Watchpoint", "Signal: DAC1 Watchpoint"}},
      {0, 0x1C5, 0x4010000,
       {"Signal: IRPT (Interrupt) Watchpoint", "Signal: PMC3 (Performance Monitor Counter 3) Watchpoint"}},
      {0, 0x200, 0x11, {"Signal: Watchpoint #0", "Signal: Watchpoint #4"}},
      {1, 0, 0x11, {"Signal: Watchpoint #0", "Signal: Watchpoint #4"}},
      {3, 0, 0x4001, {"Signal: Watchpoint #0", "Signal: Watchpoint #14"}},
      {4, 0, 0x11, {"Signal: Watchpoint #0", "Signal: Watchpoint #4"}},
      {4, 0, 0x8000, {}},
      {0, 0, 0x3C0, {}},
  };
  for (const Case& c : cases) {
    LineRig rig(c.arch, {});
    rig.decoder->configureProgramTraceClient(c.source, {}, nullptr, 0, 0, false, nullptr, false);
    // SRC and the message's source are both the case's source; each signal is numbered from 1 and
    // tagged with that source.
    EXPECT_EQ(rig.runLines({message(15, {{"SRC", c.source, 12}, {"WPHIT", c.hits}}, c.source)}), c.signals);
    for (std::size_t i = 0; i < rig.events.size(); ++i) {
      EXPECT_EQ(eventNumber(*rig.events[i]), i + 1);
      EXPECT_EQ(rig.events[i]->getTraceSourceId(), static_cast<int>(c.source));
    }
  }
  LineRig rig(0, {});
  // Without a SRC field the message is refused.
  const auto out = rig.runLines({message(15, {{"WPHIT", 1}})});
  EXPECT_TRUE(startsWith(out.at(0), "Error 0 0x0: Invalid Nexus watchpoint message")) << out[0];
}

// All 32 hit bits set on architecture 0, source 0, with a 9-bit SRC: only 18 bits have names,
// listed from IAC1 to PMC3.
TEST(WatchpointTest, AllNamedWatchpointsInBitOrder) {
  LineRig rig(0, {});
  const auto out = rig.runLines({message(15, {{"SRC", 0, 9}, {"WPHIT", 0xFFFFFFFF}})});
  ASSERT_EQ(out.size(), 18u);
  EXPECT_EQ(out.front(), "Signal: IAC1 Watchpoint");
  EXPECT_EQ(out[6], "Signal: DEVT1 (Debug Event Input 1) Watchpoint");
  EXPECT_EQ(out.back(), "Signal: PMC3 (Performance Monitor Counter 3) Watchpoint");
}

// An N-Trace Error message, written as bytes and split by the parser with the N-Trace description, reads as the
// RISC-V set's lost-program-trace text.
TEST(ErrorTest, NTraceErrorMessageThroughTheParser) {
  std::vector<std::uint8_t> bytes;
  // The packed value puts 8 in the low six bits, 0 from bit 6 and 0x4 from bit 10, matching the
  // TCODE, ETYPE and ECODE the decoder reports below.
  writeMessage(bytes, {{8u | (0u << 6) | (0x4u << 10), 14}});
  padToWords(bytes);
  vexaov::NexusParser parser(ntraceDescription().c_str());
  ASSERT_EQ(parser.descriptionStatus(), 0);
  vexaov::NexusMessageList messages;
  // The last argument, 7, comes back as the event's trace source below.
  ASSERT_EQ(parser.parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, messages, false, 7), 0);
  ASSERT_EQ(messages.size(), 1u);

  LineRig rig(4, {});
  rig.decoder->configureProgramTraceClient(7, {}, nullptr, 0, 0, false, nullptr, false);
  // Lost program trace only passes for a synchronized source, and the error must then clear that
  // flag.
  rig.context().getProgramTraceInfoMap().at(7).programTrace->synchronized = true;
  EXPECT_THAT(rig.runLines({messages[0]}),
              ElementsAre("Error 0 0x4: Nexus message(s) lost due to on-chip message queue overrun. Program Trace "
                          "Message(s) lost. "));
  EXPECT_EQ(rig.events[0]->getTraceSourceId(), 7);
  EXPECT_FALSE(rig.context().getProgramTraceInfoMap().at(7).programTrace->synchronized);
}

}  // namespace
}  // namespace nexus_test
