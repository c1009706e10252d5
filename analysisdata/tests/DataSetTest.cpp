// Data sets: default entries, registration rules and their errors; event identity resolved through them;
// timestamps and search operands.
#include <gtest/gtest.h>

#include <functional>

#include "analysisdata/TraceEvents.h"
#include "analysisdata/TraceEventsImpl.h"
#include "analysisdata/tests/EventTestSupport.h"
#include "common/Exception.h"

namespace vexaov {
namespace {

const std::uint64_t kTs = 0;

// A new data set answers the unsigned id 0xFFFFFFFF with a default trace source, configuration,
// software context and hardware context whose own ids read back as -1, so -1 and 0xFFFFFFFF name
// the same entry; id 0 has no entry until something is registered under it.
TEST(TraceDataSet, FreshDataSetHoldsTheDefaultEntries) {
  auto dataSet = createTraceDataSet(7);
  EXPECT_EQ(dataSet->getId(), 7);
  auto source = dataSet->getTraceSource(0xFFFFFFFFu);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->getName(), "Unknown");
  EXPECT_EQ(source->getType(), 11);
  EXPECT_EQ(source->getId(), -1);
  auto configuration = dataSet->getTraceConfiguration(0xFFFFFFFFu);
  ASSERT_TRUE(configuration);
  EXPECT_EQ(configuration->getName(), "default");
  EXPECT_EQ(configuration->getId(), -1);
  EXPECT_TRUE(configuration->getExecs().empty());
  auto software = dataSet->getSoftwareContext(0xFFFFFFFFu);
  ASSERT_TRUE(software);
  EXPECT_EQ(software->getName(), "");
  EXPECT_EQ(software->getType(), 0);
  EXPECT_EQ(software->getSecondValue(), -1);
  auto hardware = dataSet->getHardwareContext(0xFFFFFFFFu);
  ASSERT_TRUE(hardware);
  EXPECT_EQ(hardware->getName(), "");
  EXPECT_FALSE(dataSet->getTraceSource(0));
  EXPECT_FALSE(dataSet->getTraceConfiguration(0));
  EXPECT_FALSE(dataSet->getSoftwareContext(0));
  EXPECT_FALSE(dataSet->getHardwareContext(0));
}

// Each registration throws the message at the source position given, and leaves the data set unchanged.
TEST(TraceDataSet, RegistrationErrors) {
  // One failing registration: the action to run on the data set, the expected message (empty
  // accepts any non-empty message) and the source line the thrown Exception must report.
  struct ErrorCase {
    const char* name;
    std::function<void(TraceDataSet&)> act;
    const char* message;  // empty: any message
    int line;
  };
  // Null configurations and sources throw, and so do configurations and software and hardware
  // contexts already present under id 4; a duplicate trace source is absent because
  // FirstRegistrationWinsAndDefaultsStay shows it is ignored, not rejected.
  const ErrorCase cases[] = {
      {"empty configuration", [](TraceDataSet& ds) { ds.addTraceConfiguration(nullptr); },
       "invalid trace configuration", 97},
      {"second configuration 4", [](TraceDataSet& ds) { ds.addTraceConfiguration(createTraceConfiguration(4)); }, "",
       110},
      {"empty source", [](TraceDataSet& ds) { ds.addTraceSource(nullptr); }, "invalid trace source", 142},
      {"empty software context", [](TraceDataSet& ds) { ds.addSoftwareContext(nullptr); }, "", 161},
      {"second software context 4",
       [](TraceDataSet& ds) { ds.addSoftwareContext(createTraceSoftwareContext(4, "b", 0, -1)); },
       "attempt to modify existing software context map entry", 171},
      {"empty hardware context", [](TraceDataSet& ds) { ds.addHardwareContext(nullptr); }, "", 182},
      {"second hardware context 4",
       [](TraceDataSet& ds) { ds.addHardwareContext(createTraceHardwareContext(4, "b", 0)); },
       "attempt to modify existing hardware context map entry", 192},
  };
  // Each case gets a fresh data set that already holds id 4 in the configuration, software and
  // hardware maps, so the duplicate cases have an entry to collide with and the checks after the
  // catch have something to compare.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto dataSet = createTraceDataSet(0);
    auto first = createTraceConfiguration(4);
    dataSet->addTraceConfiguration(first);
    dataSet->addSoftwareContext(createTraceSoftwareContext(4, "a", 0, -1));
    dataSet->addHardwareContext(createTraceHardwareContext(4, "a", 0));
    try {
      c.act(*dataSet);
      // Reached only when the action returned without throwing.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // An empty expected message has the terminator as its first character, so this skips the
      // exact comparison and only the non-empty check applies.
      if (*c.message) {
        EXPECT_EQ(e.getMessage(), c.message);
      }
      EXPECT_FALSE(e.getMessage().empty());
      EXPECT_EQ(e.getFile(), "TraceEvents");
      EXPECT_EQ(e.getLine(), c.line);
    }
    // The failed call must leave the data set as it was: the same configuration object and both
    // contexts still named "a".
    EXPECT_EQ(dataSet->getTraceConfiguration(4), first);
    EXPECT_EQ(dataSet->getSoftwareContext(4)->getName(), "a");
    EXPECT_EQ(dataSet->getHardwareContext(4)->getName(), "a");
  }
}

// Registering source 3 twice keeps the first one without throwing, and registering -1 entries
// neither throws nor replaces the defaults; the default configuration stays the very same object.
TEST(TraceDataSet, FirstRegistrationWinsAndDefaultsStay) {
  auto dataSet = createTraceDataSet(0);
  dataSet->addTraceSource(createTraceSource(3, "a", 0));
  dataSet->addTraceSource(createTraceSource(3, "b", 0));
  EXPECT_EQ(dataSet->getTraceSource(3)->getName(), "a");
  auto defaultConfiguration = dataSet->getTraceConfiguration(0xFFFFFFFFu);
  dataSet->addTraceConfiguration(createTraceConfiguration(-1));
  dataSet->addTraceSource(createTraceSource(-1, "other", 0));
  dataSet->addSoftwareContext(createTraceSoftwareContext(-1, "other", 0, -1));
  dataSet->addHardwareContext(createTraceHardwareContext(-1, "other", 0));
  EXPECT_EQ(dataSet->getTraceConfiguration(0xFFFFFFFFu), defaultConfiguration);
  EXPECT_EQ(dataSet->getTraceSource(0xFFFFFFFFu)->getName(), "Unknown");
  EXPECT_EQ(dataSet->getSoftwareContext(0xFFFFFFFFu)->getName(), "");
  EXPECT_EQ(dataSet->getHardwareContext(0xFFFFFFFFu)->getName(), "");
}

// Configurations 1 and 2147483647 plus the default are walked in unsigned id order, so the
// default, stored under 0xFFFFFFFF, comes last; names are appended after whatever the vector
// already holds.
TEST(TraceDataSet, SourceFilesComeInUnsignedIdOrderWithTheDefaultLast) {
  // Declared before the data set so they are destroyed after it; the Executable wrappers added
  // below hold pointers to them.
  testsupport::FakeExecutable high({"C:\\fw\\high.elf"});
  testsupport::FakeExecutable low({"/opt/low.elf", "plain.elf"});
  testsupport::FakeExecutable fallback({"/x/default.elf"});
  auto dataSet = createTraceDataSet(0);
  auto addConfiguration = [&](int id, testsupport::FakeExecutable& executable) {
    // For -1 the default configuration is fetched and filled in place, because registering a -1
    // configuration would be ignored.
    auto configuration = id == -1 ? dataSet->getTraceConfiguration(0xFFFFFFFFu) : createTraceConfiguration(id);
    configuration->addExec({11, 0}, std::make_shared<ov_sym_service::Executable>(&executable));
    if (id != -1) dataSet->addTraceConfiguration(configuration);
  };
  addConfiguration(-1, fallback);
  addConfiguration(2147483647, high);
  addConfiguration(1, low);
  std::vector<std::string> files{"kept"};
  // With true the directories are stripped for both '/' and '\\' separators, leaving base names;
  // with false the paths come back exactly as given.
  dataSet->getSourceFiles(files, true);
  EXPECT_EQ(files, (std::vector<std::string>{"kept", "low.elf", "plain.elf", "high.elf", "default.elf"}));
  files.clear();
  dataSet->getSourceFiles(files, false);
  EXPECT_EQ(files, (std::vector<std::string>{"/opt/low.elf", "plain.elf", "C:\\fw\\high.elf", "/x/default.elf"}));
}

// The factories take the data set, then configuration, source, software context and hardware
// context ids, timestamp and index; the event stores the ids and resolves each one through its
// data set on every lookup.
TEST(TraceEventIdentity, IdsResolveThroughTheDataSet) {
  auto dataSet = createTraceDataSet(0);
  dataSet->addTraceSource(createTraceSource(5, "core5", 1));
  dataSet->addTraceConfiguration(createTraceConfiguration(6));
  dataSet->addSoftwareContext(createTraceSoftwareContext(1, "task1", 0, -1));
  dataSet->addHardwareContext(createTraceHardwareContext(2, "cpu2", 0));
  const std::uint64_t ts = 0x01000000000001F4ull;  // tag 1, value 500
  auto event = createInfoEvent(dataSet, 6, 5, 1, 2, ts, 42, "x", -1);
  EXPECT_EQ(event->getTraceDataSet(), dataSet);
  EXPECT_EQ(event->getTraceSource()->getName(), "core5");
  EXPECT_EQ(event->getTraceConfiguration()->getId(), 6);
  EXPECT_EQ(event->getSoftwareContext()->getName(), "task1");
  EXPECT_EQ(event->getHardwareContext()->getName(), "cpu2");
  EXPECT_EQ(event->getTraceSourceId(), 5);
  EXPECT_EQ(event->getTraceConfigurationId(), 6);
  EXPECT_EQ(event->getSoftwareContextId(), 1);
  EXPECT_EQ(event->getHardwareContextId(), 2);
  EXPECT_EQ(event->getTimestamp(), ts);
  EXPECT_EQ(event->getIndex(), 42u);

  // Hardware context id 2 unknown in a data set that only has id 1.
  auto other = createTraceDataSet(1);
  other->addHardwareContext(createTraceHardwareContext(1, "cpu1", 0));
  // An id missing from the data set yields an empty pointer rather than an exception, even when
  // another id of the same map is registered.
  EXPECT_FALSE(createInfoEvent(other, -1, -1, 1, 2, ts, 0, "x", -1)->getHardwareContext());

  // -1 ids resolve to the defaults; unknown ids to nothing, without a log line.
  testsupport::LogCapture log("ERROR");
  auto defaults = createSignalEvent(dataSet, -1, -1, -1, -1, ts, 0, "s", true);
  EXPECT_EQ(defaults->getTraceSource()->getName(), "Unknown");
  EXPECT_EQ(defaults->getTraceConfiguration()->getName(), "default");
  EXPECT_EQ(defaults->getSoftwareContext()->getId(), -1);
  EXPECT_EQ(defaults->getHardwareContext()->getId(), -1);
  // Id 9 is registered in no map; the empty log check that follows shows a failed lookup through a
  // present data set stays silent.
  EXPECT_FALSE(createSignalEvent(dataSet, 9, 9, 9, 9, ts, 0, "s", true)->getTraceSource());
  EXPECT_TRUE(log.lines().empty());
}

// Without a data set every lookup writes one ERROR line each time it is called, so two source
// lookups and one configuration lookup give three identical lines; the stored ids and index are
// still returned.
TEST(TraceEventIdentity, EventWithoutDataSetLogsEachLookup) {
  testsupport::LogCapture log("ERROR");
  auto event = createInfoEvent(nullptr, 1, 2, 3, 4, kTs, 9, "x", -1);
  EXPECT_FALSE(event->getTraceSource());
  EXPECT_FALSE(event->getTraceSource());
  EXPECT_FALSE(event->getTraceConfiguration());
  EXPECT_EQ(log.lines(), std::vector<std::string>(3, "ERROR: null trace data set"));
  EXPECT_FALSE(event->getTraceDataSet());
  EXPECT_EQ(event->getTraceSourceId(), 2);
  EXPECT_EQ(event->getIndex(), 9u);
}

// A data set whose lookups fail: the event logs the exception trace and answers nothing.
class ThrowingDataSet : public TraceDataSetImpl {
 public:
  // Only getTraceSource is overridden, so every other lookup behaves as in TraceDataSetImpl.
  ThrowingDataSet() : TraceDataSetImpl(0) {}
  // Always throws, with "Lookup" and 12 as the file and line that end up in the log line.
  std::shared_ptr<TraceSource> getTraceSource(std::uint32_t) const override {
    throw Exception("Lookup", 12, "lookup failed");
  }
};

// The event catches the exception, logs one line built from its file, line, type and message, and
// returns an empty source.
TEST(TraceEventIdentity, ExceptionFromTheDataSetIsLoggedNotThrown) {
  testsupport::LogCapture log("ERROR");
  auto event = createInfoEvent(std::make_shared<ThrowingDataSet>(), -1, -1, -1, -1, kTs, 0, "x", -1);
  EXPECT_FALSE(event->getTraceSource());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Lookup line 12, type Exception, lookup failed"});
}

// A timestamp word carries an 8-bit tag in its top byte and a 56-bit value below it; the all-ones
// word is kept whole and reports all ones for both parts.
TEST(TraceEventIdentity, TimestampWordSplitsIntoValueAndTag) {
  struct Case {
    std::uint64_t word;
    std::uint64_t value;
    std::uint64_t tag;
  };
  // Worked rows: (1 << 56) | 500 gives tag 1 and value 500, and 0xFF00000000000000 gives tag 255
  // and value 0.
  const Case cases[] = {
      {~std::uint64_t(0), ~std::uint64_t(0), ~std::uint64_t(0)},
      {0xFF00000000000000ull, 0, 255},
      {(std::uint64_t(1) << 56) | 500, 500, 1},
      {0x00FFFFFFFFFFFFFFull, 0x00FFFFFFFFFFFFFFull, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Built directly with a null data set and -1 ids, since only the timestamp is read.
    auto event = std::make_shared<InfoEventImpl>(EventIdentity{nullptr, -1, -1, -1, -1, c.word, 0}, "x", -1);
    EXPECT_EQ(event->getTimestampValue(), c.value);
    EXPECT_EQ(event->getTimestampTag(), c.tag);
  }
}

// Operand kind 0 receives the event text, 1 its kind name, 2 its source's name and 3, as a numeric
// operand, its index; a filled operand makes the call return true.
TEST(SearchOperands, EventFillsTheOperandOfItsKind) {
  auto dataSet = createTraceDataSet(0);
  dataSet->addTraceSource(createTraceSource(3, "core3", 1));
  auto info = createInfoEvent(dataSet, -1, 3, -1, -1, kTs, 77, "hello", -1);
  struct Case {
    int kind;
    std::string expected;
  };
  for (const Case& c : {Case{0, "hello"}, Case{1, "Info"}, Case{2, "core3"}}) {
    // Preset to "untouched" so a passing check proves the value was overwritten.
    auto operand = std::make_shared<StringSearchOperand>(c.kind, "untouched");
    EXPECT_TRUE(info->fillSearchOperand(operand));
    EXPECT_EQ(operand->getValue(), c.expected);
  }
  auto index = std::make_shared<NumericSearchOperand<std::uint64_t>>(3);
  EXPECT_TRUE(info->fillSearchOperand(index));
  EXPECT_EQ(index->getValue(), 77u);
  EXPECT_EQ(index.use_count(), 1);  // the event kept no copy

  // Unknown kind, mismatched operand class and a missing source leave the operand untouched.
  auto unknown = std::make_shared<StringSearchOperand>(7, "untouched");
  EXPECT_FALSE(info->fillSearchOperand(unknown));
  EXPECT_EQ(unknown->getValue(), "untouched");
  // Kind 0 expects a string operand, so the numeric one is refused and keeps its 5.
  auto wrongClass = std::make_shared<NumericSearchOperand<std::uint64_t>>(0, 5);
  EXPECT_FALSE(info->fillSearchOperand(wrongClass));
  EXPECT_EQ(wrongClass->getValue(), 5u);
  auto noSource = std::make_shared<StringSearchOperand>(2, "untouched");
  // Source 9 is not registered, so kind 2 has no name to write.
  EXPECT_FALSE(createInfoEvent(dataSet, -1, 9, -1, -1, kTs, 0, "x", -1)->fillSearchOperand(noSource));
  EXPECT_EQ(noSource->getValue(), "untouched");
  EXPECT_FALSE(info->fillSearchOperand(nullptr));
}

// Each factory keeps its arguments as given; for the branch event the arguments after timestamp
// and index are address 8, source address 16, source image 2, target address 32, target image 3,
// then history and key.
TEST(Factories, StoreWhatTheyAreGiven) {
  const ExecHistory history;
  auto branch = createAsmBranchEvent(nullptr, -1, -1, -1, -1, kTs, 0, 8, 16, 2, 32, 3, history, -1);
  EXPECT_EQ(branch->getAddress(), 8u);
  EXPECT_EQ(branch->getSourceAddress(), 16u);
  EXPECT_EQ(branch->getTargetAddress(), 32u);
  EXPECT_EQ(branch->getSourceImageIndex(), 2);
  EXPECT_EQ(branch->getTargetImageIndex(), 3);
  auto linear = createAsmLinearProgramTraceEvent(nullptr, -1, -1, -1, -1, kTs, 0, 0x40, 3, history, 12);
  EXPECT_EQ(linear->getImageIndex(), 3);
  // The integer key comes back as its decimal string.
  EXPECT_EQ(linear->getRightHandKey(), "12");
  auto read = createAsmDataReadEvent(nullptr, -1, -1, -1, -1, kTs, 0, 0x20, 4, {1, 2});
  EXPECT_EQ(read->getAddress(), 0x20u);
  EXPECT_EQ(read->getSize(), 4);
  EXPECT_EQ(read->getValueWords(), (std::vector<std::uint64_t>{1, 2}));
  // Read, address and value events return empty text, even where the factory was passed "text".
  EXPECT_EQ(read->getText(), "");
  auto address = createAsmDataAddressEvent(nullptr, -1, -1, -1, -1, kTs, 0, 0x30, true, 2, 1, 2, "text");
  EXPECT_EQ(address->getAddress(), 0x30u);
  EXPECT_EQ(address->getText(), "");
  auto value = createAsmDataValueEvent(nullptr, -1, -1, -1, -1, kTs, 0, 99, 1, "text");
  EXPECT_EQ(value->getValue(), 99u);
  EXPECT_EQ(value->getText(), "");
  auto context = createSoftwareContextEvent(nullptr, -1, -1, -1, -1, kTs, 0, 12);
  EXPECT_EQ(context->getContextId(), 12);
  auto signal = createSignalEvent(nullptr, -1, -1, -1, -1, kTs, 0, "IRQ", false);
  EXPECT_EQ(signal->getName(), "IRQ");
  EXPECT_FALSE(signal->isAsserted());
  auto custom = createCustomEvent(nullptr, -1, -1, -1, -1, kTs, 0, {{1, 2}}, "n");
  EXPECT_EQ(custom->getValues(), (std::vector<std::vector<std::uint64_t>>{{1, 2}}));
  EXPECT_EQ(custom->getName(), "n");
  auto error = createErrorEvent(nullptr, -1, -1, -1, -1, kTs, 0, 31, 2, "t");
  EXPECT_EQ(error->getErrorType(), 31u);
  EXPECT_EQ(error->getErrorCode(), 2u);
  EXPECT_EQ(error->getText(), "t");
  // The change-of-flow events start with null instruction infos; a source that is never registered resolves to
  // nothing.
  auto dataSet = createTraceDataSet(0);
  // Created but never added to the data set, so the lookup of source 4 below finds nothing.
  auto unregistered = createTraceSource(4, "never added", 0);
  EXPECT_FALSE(createInfoEvent(dataSet, -1, 4, -1, -1, kTs, 0, "x", -1)->getTraceSource());
}

// A new SoftwareContext keeps the id it was given and has all three time fields at zero.
TEST(Records, SoftwareContextStateStartsAtZero) {
  SoftwareContext context(7);
  EXPECT_EQ(context.m_Id, 7);
  EXPECT_EQ(context.m_ActiveSince, 0u);
  EXPECT_EQ(context.m_LeftAt, 0u);
  EXPECT_EQ(context.m_InactiveTime, 0u);
}

}  // namespace
}  // namespace vexaov
