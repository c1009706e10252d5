// Description texts (toString) and keys of every event kind.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "analysisdata/STMEvents.h"
#include "analysisdata/TQPUEvents.h"
#include "analysisdata/TraceEvents.h"
#include "analysisdata/tests/EventTestSupport.h"

namespace vexaov {
namespace {

using testsupport::FakeExecutable;

// All-ones address; the texts below print it as "?".
constexpr std::uint64_t kNoAddress = ~std::uint64_t(0);
// Shared timestamp; no description text depends on it.
const std::uint64_t kTextTs = 0;

// Example texts copied from the event descriptions by a script (25 rows).
const std::map<std::string, std::string> kTexts = {
    {"read_no_value", "Data Read addr = 0x10 val = ?"},
    {"write_one_word", "Data Write addr = ? val = 0xff (255)"},
    {"read_three_words", "Data Read addr = 0x10 val bits[31:0] = 0x1 val bits[63:32] = 0x2 val bits[95:64] = 0x3 "},
    {"address_unknown", "Address unknown Endianness unknown Index = 5"},
    {"address_big_endian", "Address = 0x10 Big Endian transfer Index = 12"},
    {"data_value", "Value = 0xff (255) "},
    {"error_no_text", "error type = 1f error code = 2"},
    {"custom_values", "value 0: bits[63:0] = 0x1 value 1: bits[127:64] = 0x3 bits[63:0] = 0x2 "},
    {"hw_registered", "hardware context id = 3 name = core0"},
    {"hw_unregistered", "hardware context (invalid)"},
    {"hw_default", "hardware context"},
    {"sw_unregistered", "software context (invalid)"},
    {"linear_unknown", "Address = ?."},
    {"call_example", "Call from main to init. Source address = 0x8f2. Target address = 0x900."},
    {"branch_unknown_prefix", "Branch from ? to ?. Source address = ?. Target address = 0x"},
    {"tqpu_call_flag_3", "HVQ Command."},
    {"tqpu_call_flag_2", "Accelerator Command."},
    {"tqpu_task_state", "Task 0x0:U 0x2:P"},
    {"tqpu_task_ready", "Tasks Finished Acceleration: 0 2 15"},
    {"tqpu_alloc_prefix", "FQID = 0x1f. PRI = 0x2"},
    {"tqpu_alloc_fdsrc", ". FDSRC = Vormel"},
    {"tqpu_alloc_kind3_prefix", ". PRI = 0x"},
    {"stm_data", "0x2a (42). Size = 8 bit."},
    {"stm_user", "0x0000002a (42)."},
    {"stm_marker_suffix", " Marker = true."},
};

// Fails when rows are dropped from or added to the copied table.
TEST(DescriptionTexts, CopiedTableIsComplete) { EXPECT_EQ(kTexts.size(), 25u); }

// map::at throws std::out_of_range on an unknown key, so a mistyped key aborts the test while the
// cases are built instead of comparing against some other text.
const std::string& text(const std::string& key) { return kTexts.at(key); }

// How the expected text is compared with the description: whole string, start, end, or anywhere
// inside.
enum class Match { Exact, Prefix, Suffix, Contains };

// One description case: a factory given the world's data set, the comparison mode and the expected
// text.
struct TextCase {
  const char* name;
  std::function<std::shared_ptr<TraceEvent>(const TraceDataSetPtr&)> make;
  Match match;
  std::string expected;
};

// A data set with hardware context 3 "core0" and an executable for source 1 holding main and init.
struct TextWorld {
  // Declared before dataSet so it is destroyed after it; the configuration keeps a pointer to it.
  FakeExecutable executable;
  TraceDataSetPtr dataSet = createTraceDataSet(0);
  TextWorld() {
    // main's instruction at 0x8f2 is the call site that the call and return cases use as an
    // address.
    auto* main = executable.addProcedure("main", 0x8f0);
    executable.addInstruction(main, 0x8f2, 2, "bl init");
    auto* init = executable.addProcedure("init", 0x900);
    executable.addInstruction(init, 0x900, 4, "push {lr}");
    // 0x200 belongs to no procedure, so the branch case targeting it names its destination "?"
    // while still printing the address.
    executable.addInstruction(nullptr, 0x200, 4, "nop");
    dataSet->addHardwareContext(createTraceHardwareContext(3, "core0", 0));
    dataSet->addTraceSource(createTraceSource(1, "core 0", 1));
    auto configuration = createTraceConfiguration(0);
    // Events created with configuration 0 and source 1 reach this executable, as the call, branch,
    // return and interrupt cases show by naming main and init.
    configuration->addExec({1, 0xFFFFFFFFu}, std::make_shared<ov_sym_service::Executable>(&executable));
    dataSet->addTraceConfiguration(configuration);
  }
};

// Packs two 32-bit halves into one word, high half on top: allocation(2, 0x1F) gives
// 0x0000001F00000002. The cases use only element 0.
std::vector<std::uint64_t> allocation(std::uint32_t low, std::uint32_t high) {
  return {(std::uint64_t(high) << 32) | low};
}

// Errors print type in hex and code when their text is empty, otherwise only the text; hardware
// context 3 prints its id and name, unregistered 9 prints "(invalid)", and -1 the bare default.
// Accelerator flags 12 set bits 2 and 3 and give both command texts joined by a space, while 0
// gives empty text; the task-ready word 0x8005 has bits 0, 2 and 15 set, the task numbers listed.
TEST(DescriptionTexts, EveryKindDescribesItselfExactly) {
  const ExecHistory noHistory;
  // Data words print hex then decimal; up to two 32-bit words join low word first, so {1, 2} reads
  // 0x200000001, while three words print one bits slice each. Custom values use 64-bit words,
  // highest slice first. STM data pads hex to the size in bits divided by four, rounded down: 9
  // bits give 0x05, 100 give 25 digits, 255 give 63; 0 and 4 bits add no padding. STM user values
  // pad to eight digits, and wider ones print in full.
  const TextCase cases[] = {
      {"read, no value", [](const TraceDataSetPtr& ds) { return createAsmDataReadEvent(ds, -1, -1, -1, -1, kTextTs, 0, 16, 4, {}); },
       Match::Exact, text("read_no_value")},
      {"write, one word", [](const TraceDataSetPtr& ds) { return createAsmDataWriteEvent(ds, -1, -1, -1, -1, kTextTs, 0, kNoAddress, 4, {255}); },
       Match::Exact, text("write_one_word")},
      {"write, two words", [](const TraceDataSetPtr& ds) { return createAsmDataWriteEvent(ds, -1, -1, -1, -1, kTextTs, 0, 16, 8, {1, 2}); },
       Match::Exact, "Data Write addr = 0x10 val = 0x200000001 (8589934593)"},
      {"read, three words", [](const TraceDataSetPtr& ds) { return createAsmDataReadEvent(ds, -1, -1, -1, -1, kTextTs, 0, 16, 12, {1, 2, 3}); },
       Match::Exact, text("read_three_words")},
      {"address unknown", [](const TraceDataSetPtr& ds) { return createAsmDataAddressEvent(ds, -1, -1, -1, -1, kTextTs, 0, kNoAddress, false, 5, -1, -1, "x"); },
       Match::Exact, text("address_unknown")},
      {"address big endian", [](const TraceDataSetPtr& ds) { return createAsmDataAddressEvent(ds, -1, -1, -1, -1, kTextTs, 0, 16, true, 12, 1, 2, "x"); },
       Match::Exact, text("address_big_endian")},
      {"address little endian", [](const TraceDataSetPtr& ds) { return createAsmDataAddressEvent(ds, -1, -1, -1, -1, kTextTs, 0, 16, false, 0, 1, 2, ""); },
       Match::Exact, "Address = 0x10 Little Endian transfer Index = 0"},
      {"data value", [](const TraceDataSetPtr& ds) { return createAsmDataValueEvent(ds, -1, -1, -1, -1, kTextTs, 0, 255, 3, "x"); },
       Match::Exact, text("data_value")},
      {"error without text", [](const TraceDataSetPtr& ds) { return createErrorEvent(ds, -1, -1, -1, -1, kTextTs, 0, 31, 2, ""); },
       Match::Exact, text("error_no_text")},
      {"error with text", [](const TraceDataSetPtr& ds) { return createErrorEvent(ds, -1, -1, -1, -1, kTextTs, 0, 31, 2, "overflow"); },
       Match::Exact, "overflow"},
      {"custom values", [](const TraceDataSetPtr& ds) { return createCustomEvent(ds, -1, -1, -1, -1, kTextTs, 0, {{1}, {2, 3}}, ""); },
       Match::Exact, text("custom_values")},
      {"custom named", [](const TraceDataSetPtr& ds) { return createCustomEvent(ds, -1, -1, -1, -1, kTextTs, 0, {{1}}, "TaskSwitch"); },
       Match::Exact, "TaskSwitch"},
      {"custom empty", [](const TraceDataSetPtr& ds) { return createCustomEvent(ds, -1, -1, -1, -1, kTextTs, 0, {}, ""); },
       Match::Exact, ""},
      {"signal not asserted", [](const TraceDataSetPtr& ds) { return createSignalEvent(ds, -1, -1, -1, -1, kTextTs, 0, "IRQ", false); },
       Match::Exact, "Asserted IRQ"},
      {"info", [](const TraceDataSetPtr& ds) { return createInfoEvent(ds, -1, -1, -1, -1, kTextTs, 0, "overflow detected", 4); },
       Match::Exact, "overflow detected"},
      {"hardware context registered", [](const TraceDataSetPtr& ds) { return createHardwareContextEvent(ds, -1, -1, -1, -1, kTextTs, 0, 3); },
       Match::Exact, text("hw_registered")},
      {"hardware context unregistered", [](const TraceDataSetPtr& ds) { return createHardwareContextEvent(ds, -1, -1, -1, -1, kTextTs, 0, 9); },
       Match::Exact, text("hw_unregistered")},
      {"hardware context default", [](const TraceDataSetPtr& ds) { return createHardwareContextEvent(ds, -1, -1, -1, -1, kTextTs, 0, -1); },
       Match::Exact, text("hw_default")},
      {"software context unregistered", [](const TraceDataSetPtr& ds) { return createSoftwareContextEvent(ds, -1, -1, -1, -1, kTextTs, 0, 9); },
       Match::Exact, text("sw_unregistered")},
      {"linear, nothing known", [&](const TraceDataSetPtr& ds) { return createAsmLinearProgramTraceEvent(ds, -1, -1, -1, -1, kTextTs, 0, 0x100, 0, noHistory, -1); },
       Match::Exact, text("linear_unknown")},
      {"call from main to init", [&](const TraceDataSetPtr& ds) { return createAsmFunctionCallEvent(ds, 0, 1, 0, -1, kTextTs, 0, 0x8f0, 0x8f2, 0, 0x900, 0, noHistory); },
       Match::Exact, text("call_example")},
      {"branch from nowhere", [&](const TraceDataSetPtr& ds) { return createAsmBranchEvent(ds, 0, 1, 0, -1, kTextTs, 0, 0x100, kNoAddress, 0, 0x200, 0, noHistory, -1); },
       Match::Exact, text("branch_unknown_prefix") + "200."},
      {"return", [&](const TraceDataSetPtr& ds) { return createAsmFunctionReturnEvent(ds, 0, 1, 0, -1, kTextTs, 0, 0x900, 0x900, 0, 0x8f2, 0, noHistory); },
       Match::Exact, "Return from init to main. Source address = 0x900. Target address = 0x8f2."},
      {"interrupt", [&](const TraceDataSetPtr& ds) { return createAsmInterruptEvent(ds, 0, 1, 0, -1, kTextTs, 0, 0x900, 0x900, 0, kNoAddress, 0, noHistory); },
       Match::Exact, "Interrupt jump from init to ?. Source address = 0x900. Target address = ?."},
      {"accelerator call, flags 12", [&](const TraceDataSetPtr& ds) { return createTQPUAcceleratorCallEvent(ds, 0, 1, -1, -1, kTextTs, 0, 12, kNoAddress, 0, noHistory); },
       Match::Exact, text("tqpu_call_flag_3") + " " + text("tqpu_call_flag_2")},
      {"accelerator call, flags 0", [&](const TraceDataSetPtr& ds) { return createTQPUAcceleratorCallEvent(ds, 0, 1, -1, -1, kTextTs, 0, 0, kNoAddress, 0, noHistory); },
       Match::Exact, ""},
      {"task state", [](const TraceDataSetPtr& ds) { return createTQPUTaskStateEvent(ds, 0, 1, -1, -1, kTextTs, 0, {0, 9, 4}); },
       Match::Exact, text("tqpu_task_state")},
      {"task ready", [](const TraceDataSetPtr& ds) { return createTQPUTaskReadyEvent(ds, 0, 1, -1, -1, kTextTs, 0, {0x8005}); },
       Match::Exact, text("tqpu_task_ready")},
      {"task allocate, FQID", [&](const TraceDataSetPtr& ds) { return createTQPUTaskAllocateEvent(ds, 0, 1, -1, -1, kTextTs, 0, kNoAddress, 0, noHistory, allocation(2, 0x1F)[0]); },
       Match::Prefix, text("tqpu_alloc_prefix")},
      {"task allocate, queue manager", [&](const TraceDataSetPtr& ds) { return createTQPUTaskAllocateEvent(ds, 0, 1, -1, -1, kTextTs, 0, kNoAddress, 0, noHistory, allocation(2, 0x1F)[0]); },
       Match::Contains, text("tqpu_alloc_fdsrc")},
      {"task allocate, no identifier", [&](const TraceDataSetPtr& ds) { return createTQPUTaskAllocateEvent(ds, 0, 1, -1, -1, kTextTs, 0, kNoAddress, 0, noHistory, allocation(3u << 22, 7)[0]); },
       Match::Prefix, text("tqpu_alloc_kind3_prefix")},
      {"task allocate, every field", [&](const TraceDataSetPtr& ds) {
         // EPID 0xabc; PRI 5, WQID 6, DD 9, task manager, CHANNEL 0x81, PL 1, FCF 0, BDI 1, VA 1.
         const std::uint32_t low = 5 | (6u << 3) | (9u << 6) | (1u << 10) | (0x81u << 14) | (2u << 22) | (1u << 24) |
                                   (1u << 26) | (1u << 27);
         // Across the three allocate cases the field at bit 22 picks the leading identifier: 0
         // gives FQID, 2 gives EPID and 3 none, the text then starting with ". PRI". The
         // identifier's value comes from the high half, and PRI is the low three bits, so low = 2
         // prints PRI = 0x2.
         return createTQPUTaskAllocateEvent(ds, 0, 1, -1, -1, kTextTs, 0, kNoAddress, 0, noHistory, allocation(low, 0xabc)[0]); },
       Match::Exact,
       "EPID = 0xabc. PRI = 0x5. WQID = 0x6. DD = 0x9. FDSRC = Gelmar. CHANNEL = 0x81. PL = 0x1. FCF = 0x0. BDI = 0x1. VA = 0x1"},
      {"performance profile", [](const TraceDataSetPtr& ds) { return createTQPUPerformanceProfileEvent(ds, 0, 1, -1, -1, kTextTs, 0, 1, 2, {5, 6, 7}); },
       Match::Exact,
       "CKSRC = 0x1. SYNC = 0x2 : Lost new snapshot came in while transmitting current one. CKDF = 0x2. CKDATA = 0x5 0x6 0x7."},
      {"performance profile, one word", [](const TraceDataSetPtr& ds) { return createTQPUPerformanceProfileEvent(ds, 0, 1, -1, -1, kTextTs, 0, 1, 0, {5}); },
       Match::Exact, "CKSRC = 0x1. SYNC = 0x0 : Normal Message. CKDF = 0xfe. CKDATA =."},
      {"order scope", [](const TraceDataSetPtr& ds) { return createTQPUOrderScopeEvent(ds, 0, 1, -1, -1, kTextTs, 0, "scope", 1, 2); },
       Match::Exact, "scope"},
      {"stm data", [](const TraceDataSetPtr& ds) { return createSTMDataEvent(ds, -1, 0x10002, -1, -1, kTextTs, 0, "Data", 0x2A, 8, false, 4); },
       Match::Exact, text("stm_data")},
      {"stm data, 4 bits", [](const TraceDataSetPtr& ds) { return createSTMDataEvent(ds, -1, 1, -1, -1, kTextTs, 0, "Data", 10, 4, false, 4); },
       Match::Exact, "0xa (10). Size = 4 bit."},
      {"stm data, 32 bits", [](const TraceDataSetPtr& ds) { return createSTMDataEvent(ds, -1, 1, -1, -1, kTextTs, 0, "Data", 10, 32, false, 4); },
       Match::Exact, "0x0000000a (10). Size = 32 bit."},
      {"stm data, marker", [](const TraceDataSetPtr& ds) { return createSTMDataEvent(ds, -1, 1, -1, -1, kTextTs, 0, "Data", 10, 16, true, 4); },
       Match::Suffix, text("stm_marker_suffix")},
      // Sizes of one, two and three digits, below 8 bits (no padding) and up to the widest padding.
      {"stm data, 0 bits", [](const TraceDataSetPtr& ds) { return createSTMDataEvent(ds, -1, 1, -1, -1, kTextTs, 0, "Data", 5, 0, false, 4); },
       Match::Exact, "0x5 (5). Size = 0 bit."},
      {"stm data, 9 bits, marker", [](const TraceDataSetPtr& ds) { return createSTMDataEvent(ds, -1, 1, -1, -1, kTextTs, 0, "Data", 5, 9, true, 4); },
       Match::Exact, "0x05 (5). Size = 9 bit. Marker = true."},
      {"stm data, 100 bits", [](const TraceDataSetPtr& ds) { return createSTMDataEvent(ds, -1, 1, -1, -1, kTextTs, 0, "Data", 5, 100, false, 4); },
       Match::Exact, "0x" + std::string(24, '0') + "5 (5). Size = 100 bit."},
      {"stm data, 255 bits, marker", [](const TraceDataSetPtr& ds) { return createSTMDataEvent(ds, -1, 1, -1, -1, kTextTs, 0, "Data", ~0ull, 255, true, 4); },
       Match::Exact, "0x" + std::string(47, '0') + "ffffffffffffffff (18446744073709551615). Size = 255 bit. Marker = true."},
      {"stm user", [](const TraceDataSetPtr& ds) { return createSTMUserEvent(ds, -1, 1, -1, -1, kTextTs, 0, "User", 42, 6); },
       Match::Exact, text("stm_user")},
      {"stm user, wide", [](const TraceDataSetPtr& ds) { return createSTMUserEvent(ds, -1, 1, -1, -1, kTextTs, 0, "User", 0x123456789ull, 6); },
       Match::Exact, "0x123456789 (4886718345)."},
      {"stm info", [](const TraceDataSetPtr& ds) { return createSTMInfoEvent(ds, -1, 1, -1, -1, kTextTs, 0, "FLAG", 14); },
       Match::Exact, "FLAG"},
      {"stm text", [](const TraceDataSetPtr& ds) { return createSTMTextEvent(ds, -1, 1, -1, -1, kTextTs, 0, "hello", 4); },
       Match::Exact, "hello"},
  };
  // A fresh world per case keeps each event's lookups on the same registrations.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextWorld world;
    // The event is a temporary; only its text is kept.
    const std::string description = c.make(world.dataSet)->toString();
    switch (c.match) {
      case Match::Exact:
        EXPECT_EQ(description, c.expected);
        break;
      case Match::Prefix:
        // When the description is shorter, substr(0, n) just returns all of it and the check
        // fails; the streamed description shows the whole text whenever only part is compared.
        EXPECT_EQ(description.substr(0, c.expected.size()), c.expected) << description;
        break;
      case Match::Suffix:
        // Stops the case before the subtraction below, which would wrap around for a short
        // description and make substr throw.
        ASSERT_GE(description.size(), c.expected.size());
        EXPECT_EQ(description.substr(description.size() - c.expected.size()), c.expected) << description;
        break;
      case Match::Contains:
        EXPECT_NE(description.find(c.expected), std::string::npos) << description;
        break;
    }
  }
}

// Keys print as unsigned decimal, so -1 reads 4294967295 where a kind shows it. Linear, branch and
// info events show an empty right key for -1; calls and errors have no keys; task-execute events
// hide even a given key 5. Data address events carry both keys, data value events only the left
// one.
TEST(DescriptionTexts, KeysAreUnsignedDecimalAndSomeKindsHideMinusOne) {
  const ExecHistory history;
  struct KeyCase {
    const char* name;
    std::shared_ptr<TraceEvent> event;
    std::string left;
    std::string right;
  };
  // Events are built with a null data set, since keys need no lookup.
  const KeyCase cases[] = {
      {"linear 12", createAsmLinearProgramTraceEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 0, 3, history, 12), "", "12"},
      {"linear -1", createAsmLinearProgramTraceEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 0, 3, history, -1), "", ""},
      {"branch 7", createAsmBranchEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 0, 16, 0, 32, 0, history, 7), "", "7"},
      {"branch -1", createAsmBranchEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 0, 16, 0, 32, 0, history, -1), "", ""},
      {"call", createAsmFunctionCallEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 0, 16, 0, 32, 0, history), "", ""},
      {"info 0", createInfoEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, "t", 0), "", "0"},
      {"info -1", createInfoEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, "t", -1), "", ""},
      {"data address -1", createAsmDataAddressEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 0, false, 0, -1, -1, ""),
       "4294967295", "4294967295"},
      {"data address 1 2", createAsmDataAddressEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 0, false, 0, 1, 2, ""), "1", "2"},
      {"data value 3", createAsmDataValueEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 255, 3, ""), "3", ""},
      {"data value -1", createAsmDataValueEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 255, -1, ""), "4294967295", ""},
      {"error", createErrorEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 1, 2, ""), "", ""},
      {"task execute hides its key", createTQPUTaskExecuteEvent(nullptr, 0, 0, -1, -1, kTextTs, 0, 0, 0, history, 5), "", ""},
      {"stm info", createSTMInfoEvent(nullptr, -1, 1, -1, -1, kTextTs, 0, "x", 1), "", ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.event->getLeftHandKey(), c.left);
    EXPECT_EQ(c.event->getRightHandKey(), c.right);
  }
}

// A software context event logs "null software context" when its id is not registered; the
// hardware variant logs nothing in that case, and without a data set it logs "null trace data
// set".
TEST(DescriptionTexts, SoftwareContextLogsWhenNothingIsRegistered) {
  auto dataSet = createTraceDataSet(0);
  dataSet->addSoftwareContext(createTraceSoftwareContext(4, "task4", 0, -1));
  testsupport::LogCapture log("ERROR");
  EXPECT_EQ(createSoftwareContextEvent(dataSet, -1, -1, -1, -1, kTextTs, 0, 4)->toString(),
            "software context id = 4 name = task4");
  EXPECT_TRUE(log.lines().empty());
  // Id 5 is not registered, giving the invalid text and the first log line.
  EXPECT_EQ(createSoftwareContextEvent(dataSet, -1, -1, -1, -1, kTextTs, 0, 5)->toString(), text("sw_unregistered"));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: null software context"});
  // An unregistered hardware context logs nothing.
  createHardwareContextEvent(dataSet, -1, -1, -1, -1, kTextTs, 0, 5)->toString();
  // Still one line: the hardware lookup of id 5 added nothing.
  EXPECT_EQ(log.lines().size(), 1u);
  // Without a data set both say so.
  EXPECT_EQ(createHardwareContextEvent(nullptr, -1, -1, -1, -1, kTextTs, 0, 5)->toString(), text("hw_unregistered"));
  EXPECT_EQ(log.lines().back(), "ERROR: null trace data set");
}

}  // namespace
}  // namespace vexaov
