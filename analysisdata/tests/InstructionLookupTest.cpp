// Instruction and function descriptions built from a fake executable, and the program-event lookups that build
// and cache them.
#include <gtest/gtest.h>

#include "analysisdata/TraceEvents.h"
#include "analysisdata/tests/EventTestSupport.h"
#include "common/Exception.h"

namespace vexaov {
namespace {

using testsupport::FakeExecutable;
using testsupport::LogCapture;

// All ones is the address the tests treat as unknown; the log prints it in decimal as
// 18446744073709551615.
constexpr std::uint64_t kUnknownAddress = ~std::uint64_t(0);
const std::uint64_t kLookupTs = 0;

// Source 1 runs `executable` for every software context under configuration 0.
struct LookupWorld {
  FakeExecutable executable;
  TraceDataSetPtr dataSet = createTraceDataSet(0);
  testsupport::FakeProcedure* main = nullptr;
  // Builds main at 0x1000 with eight 4-byte instructions, one instruction at 0x2000 with no
  // procedure, and a zero-size instruction at 0x3000 inside main, then registers source 1 and
  // configuration 0.
  LookupWorld() {
    main = executable.addProcedure("main", 0x1000);
    executable.addInstructions(main, 0x1000, 8, 4);  // 0x1000 .. 0x101c
    executable.addInstruction(nullptr, 0x2000, 4, "orphan");
    // A size of 0 is what the tests treat as undecodable: disassembly and comment read "?", and a
    // walk stops after it.
    executable.addInstruction(main, 0x3000, 0, "undecodable");
    dataSet->addTraceSource(createTraceSource(1, "core 1", 0));
    auto configuration = createTraceConfiguration(0);
    configuration->addExec({1, 0xFFFFFFFFu}, std::make_shared<ov_sym_service::Executable>(&executable));
    dataSet->addTraceConfiguration(configuration);
  }
};

// One entry per flag, with values counting up from 100 and no metrics, so entry i holds 100 + i;
// the entry count sets how many instructions a walk may take.
ExecHistory historyOf(std::initializer_list<bool> flags) {
  ExecHistory history;
  std::uint64_t value = 100;
  for (bool flag : flags) history.pushBack(flag, value++, nullptr);
  return history;
}

TEST(AsmInstructionInfo, DescribesTheInstructionAndItsFunction) {
  LookupWorld world;
  auto metrics = std::make_shared<MetricsInfo>();
  auto info = createAsmInstructionInfo(world.executable.populate_instruction(0x1004, false), true, 42, metrics);
  EXPECT_FALSE(info->isNull());
  EXPECT_TRUE(info->getHistoryFlag());
  EXPECT_EQ(info->getHistoryValue(), 42u);
  EXPECT_EQ(info->getMetrics(), metrics);
  EXPECT_EQ(info->getDisassembly(), "insn 1");
  EXPECT_EQ(info->getComment(), "; insn 1");
  EXPECT_EQ(info->getSize(), 4u);
  EXPECT_EQ(info->getRuntimeAddress(), 0x1004u);
  EXPECT_EQ(info->getSourceLocation().file, "src/file.c");
  EXPECT_EQ(info->getSourceLocation().line, 0x1004);
  const AsmFunctionInfo& function = info->getFunctionInfo();
  EXPECT_FALSE(function.isNull());
  EXPECT_EQ(function.getName(), "main");
  EXPECT_EQ(function.getAddress(), 0x1000u);
  EXPECT_EQ(function.getSourceLocation().file, "main.c");

  auto undecodable = createAsmInstructionInfo(world.executable.populate_instruction(0x3000, false), false, 0, nullptr);
  EXPECT_EQ(undecodable->getDisassembly(), "?");
  EXPECT_EQ(undecodable->getComment(), "?");

  // An instruction with no procedure gets a null function info, not an exception.
  auto orphan = createAsmInstructionInfo(world.executable.populate_instruction(0x2000, false), false, 0, nullptr);
  EXPECT_TRUE(orphan->getFunctionInfo().isNull());
}

// Each getter of a null instruction info throws an Exception with the same message, and so does
// each getter of a default-built AsmFunctionInfoImpl, which counts as null.
TEST(AsmInstructionInfo, NullInfosRefuseEveryQuestionButIsNull) {
  auto null = createNullAsmInstructionInfo();
  EXPECT_TRUE(null->isNull());
  const std::function<void()> questions[] = {
      [&] { null->getHistoryFlag(); },     [&] { null->getDisassembly(); }, [&] { null->getComment(); },
      [&] { null->getSize(); },            [&] { null->getRuntimeAddress(); },
      [&] { null->getSourceLocation(); },  [&] { null->getFunctionInfo(); },
      [&] { null->getHistoryValue(); },    [&] { null->getMetrics(); },
  };
  for (const auto& question : questions) {
    try {
      question();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.getMessage(), "Nil AsmInstructionInfo object");
    }
  }
  AsmFunctionInfoImpl noFunction;
  EXPECT_TRUE(noFunction.isNull());
  for (const std::function<void()>& question : {std::function<void()>([&] { noFunction.getName(); }),
                                                std::function<void()>([&] { noFunction.getAddress(); }),
                                                std::function<void()>([&] { noFunction.getSourceLocation(); })}) {
    try {
      question();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.getMessage(), "Nil AsmFunctionInfo object");
    }
  }
}

TEST(ProgramEventLookups, InstructionsFollowTheHistoryAndAreCached) {
  LookupWorld world;
  ExecHistory history = historyOf({true, false, true});
  auto metrics = std::make_shared<MetricsInfo>();
  history.pushBack(false, 0, metrics);
  // The walk starts at 0x1008 and takes one consecutive 4-byte instruction per history entry:
  // 0x1008, 0x100c, 0x1010, 0x1014. Info i takes entry i's flag, value and metrics, so infos[2]
  // holds 102 and the last holds the pushed metrics. The 9 is the event's index.
  auto linear = createAsmLinearProgramTraceEvent(world.dataSet, 0, 1, 5, -1, kLookupTs, 9, 0x1008, 0, history, -1);
  const auto& infos = linear->getExecHistInstInfo();
  ASSERT_EQ(infos.size(), 4u);
  const bool flags[] = {true, false, true, false};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(infos[i]->getRuntimeAddress(), 0x1008u + 4 * i);
    EXPECT_EQ(infos[i]->getHistoryFlag(), flags[i]);
  }
  EXPECT_EQ(infos[2]->getHistoryValue(), 102u);
  EXPECT_EQ(infos[3]->getHistoryValue(), 0u);
  EXPECT_EQ(infos[3]->getMetrics(), metrics);
  EXPECT_EQ(linear->getLastInstructionInfo(), infos.back());
  // The description names the function of the last instruction, at 0x1014.
  EXPECT_EQ(linear->toString(), "Function main. Address = 0x1014.");

  // A second call must return the very same vector and must not query the executable again.
  const int lookups = world.executable.lookups;
  EXPECT_EQ(&linear->getExecHistInstInfo(), &infos);
  EXPECT_EQ(linear->getExecHistInstInfo().size(), 4u);
  EXPECT_EQ(world.executable.lookups, lookups);  // no new lookups
}

TEST(ProgramEventLookups, WalkStopsWhereNoInstructionCanBeMade) {
  LookupWorld world;
  // Eight instructions from 0x1010 reach past the end of main's code at 0x1020.
  auto linear = createAsmLinearProgramTraceEvent(world.dataSet, 0, 1, -1, -1, kLookupTs, 0, 0x1010,
                                                 0, historyOf({1, 1, 1, 1, 1, 1, 1, 1}), -1);
  // Main's code ends at 0x1020, so from 0x1010 only 0x1010, 0x1014, 0x1018 and 0x101c can be made.
  EXPECT_EQ(linear->getExecHistInstInfo().size(), 4u);
  // An undecodable instruction ends the walk after itself.
  auto stuck =
      createAsmLinearProgramTraceEvent(world.dataSet, 0, 1, -1, -1, kLookupTs, 0, 0x3000, 0, historyOf({1, 1}), -1);
  EXPECT_EQ(stuck->getExecHistInstInfo().size(), 1u);
}

// Each missing piece gives an empty list and a null (not empty) last info. Configuration 7 is
// unregistered and logs a warning; -1 logs the debug line about the executable; the unknown
// address and 0x5000 log nothing. Without an address the description also drops the function.
TEST(ProgramEventLookups, MissingPiecesGiveAnEmptyListAndTheirLogLine) {
  LookupWorld world;
  LogCapture log("DEBUG");
  const ExecHistory history = historyOf({true});
  struct Case {
    const char* name;
    std::int32_t configuration;
    std::uint64_t address;
    std::vector<std::string> lines;
    std::string description;
  };
  const Case cases[] = {
      {"no configuration", 7, 0x1000, {"WARNING: [getExecHistInstInfo]: NULL trace configuration"},
       "Function ?. Address = 0x1000."},
      {"no executable", -1, 0x1000, {"DEBUG: [getExecHistInstInfo] null executable"}, "Function ?. Address = 0x1000."},
      {"no address", 0, kUnknownAddress, {}, "Address = ?."},
      {"no instruction there", 0, 0x5000, {}, "Function ?. Address = 0x5000."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the lines logged by this case are compared, so earlier cases do not leak into later
    // ones.
    const std::size_t before = log.lines().size();
    auto event = createAsmLinearProgramTraceEvent(world.dataSet, c.configuration, 1, -1, -1, kLookupTs, 0, c.address, 0,
                                                  history, -1);
    EXPECT_TRUE(event->getExecHistInstInfo().empty());
    const std::vector<std::string> all = log.lines();
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.lines);
    EXPECT_EQ(event->toString(), c.description);
    EXPECT_TRUE(event->getLastInstructionInfo()->isNull());
  }
}

// The bare handles for rows: the instructions the infos would describe, else false without a log line or an
// exception, so that the caller's fallback to the infos logs and throws as before.
TEST(ProgramEventLookups, HandlesListTheInstructionsOrLeaveTheCaseToTheInfos) {
  LookupWorld world;
  LogCapture log("DEBUG");
  struct Case {
    const char* name;
    std::int32_t configuration;
    std::uint32_t source;
    std::uint64_t address;
    std::uint32_t count;
    std::vector<std::uint64_t> listed;  // empty: false
  };
  const Case cases[] = {
      {"inside main", 0, 1, 0x1008, 3, {0x1008, 0x100c, 0x1010}},
      {"past the end of main's code", 0, 1, 0x1010, 8, {0x1010, 0x1014, 0x1018, 0x101c}},
      {"undecodable ends the walk after itself", 0, 1, 0x3000, 2, {0x3000}},
      {"no configuration", 7, 1, 0x1000, 1, {}},
      {"no executable", -1, 1, 0x1000, 1, {}},
      {"no address", 0, 1, kUnknownAddress, 1, {}},
      {"no instruction there", 0, 1, 0x5000, 1, {}},
      {"unknown source", 0, 9, 0x1000, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExecHistory history;
    for (std::uint32_t i = 0; i < c.count; ++i) history.pushBack(true, i, nullptr);
    auto event = createAsmLinearProgramTraceEvent(world.dataSet, c.configuration, c.source, -1, -1, kLookupTs, 0,
                                                  c.address, 0, history, -1);
    // The default handle at the front checks that listing appends rather than replacing; listed
    // addresses are read from index 1.
    std::vector<ov_sym_service::Instruction> handles{ov_sym_service::Instruction()};  // appended after this one
    // True only when something was listed. The unregistered source 9 also returns false quietly
    // here, while getExecHistInstInfo throws for it.
    EXPECT_EQ(event->listExecutedInstructions(handles), !c.listed.empty());
    std::vector<std::uint64_t> listed;
    for (std::size_t i = 1; i < handles.size(); ++i) listed.push_back(handles[i].get_runtime_address());
    EXPECT_EQ(listed, c.listed);
  }
  // None of the cases may log, even at DEBUG level.
  EXPECT_TRUE(log.lines().empty());
  // Once the infos are made, readers take them.
  auto event =
      createAsmLinearProgramTraceEvent(world.dataSet, 0, 1, -1, -1, kLookupTs, 0, 0x1000, 0, historyOf({1}), -1);
  // Once getExecHistInstInfo has filled its cache, listing returns false and appends nothing,
  // leaving readers to the cached infos.
  ASSERT_EQ(event->getExecHistInstInfo().size(), 1u);
  std::vector<ov_sym_service::Instruction> handles;
  EXPECT_FALSE(event->listExecutedInstructions(handles));
  EXPECT_TRUE(handles.empty());
}

// Source and target as bare handles for rows, else false without a log line, where the infos' lookups would log.
TEST(ProgramEventLookups, BranchHandlesOrLeaveTheCaseToTheInfos) {
  // The source must be found for a true result, but the target may come back as an empty handle
  // when its address is unknown or has no code. The orphan source at 0x2000 is still found.
  LookupWorld world;
  LogCapture log("DEBUG");
  struct Case {
    const char* name;
    std::int32_t configuration;
    std::uint64_t source, target;
    bool found;
    std::uint64_t sourceFound, targetFound;  // kUnknownAddress: an empty handle
  };
  const Case cases[] = {
      {"both known", 0, 0x1004, 0x1010, true, 0x1004, 0x1010},
      {"unknown target address", 0, 0x1004, kUnknownAddress, true, 0x1004, kUnknownAddress},
      {"no code at the target", 0, 0x1004, 0x5000, true, 0x1004, kUnknownAddress},
      {"orphan source", 0, 0x2000, 0x1000, true, 0x2000, 0x1000},
      {"unknown source address", 0, kUnknownAddress, 0x1010, false, 0, 0},
      {"no configuration", 7, 0x1004, 0x1010, false, 0, 0},
      {"no executable", -1, 0x1004, 0x1010, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto branch = createAsmBranchEvent(world.dataSet, c.configuration, 1, -1, -1, kLookupTs, 0, 0x1000, c.source, 0,
                                       c.target, 0, historyOf({1}), -1);
    ov_sym_service::Instruction source, target;
    ASSERT_EQ(branch->findBranchInstructions(source, target), c.found);
    if (!c.found) continue;
    // An empty handle tests false and is mapped to kUnknownAddress for the comparison.
    EXPECT_EQ(source ? source.get_runtime_address() : kUnknownAddress, c.sourceFound);
    EXPECT_EQ(target ? target.get_runtime_address() : kUnknownAddress, c.targetFound);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(ProgramEventLookups, UnknownSourceOrForeignConfigurationThrows) {
  // Source 9 is never registered, so building the infos throws and leaves nothing cached.
  LookupWorld world;
  auto noSource =
      createAsmLinearProgramTraceEvent(world.dataSet, 0, 9, -1, -1, kLookupTs, 0, 0x1000, 0, historyOf({1}), -1);
  try {
    noSource->getExecHistInstInfo();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.getMessage(), "invalid trace source");
  }
  // The description never throws: it logs and shows what it knows.
  LogCapture log("ERROR");
  // toString catches the failure, logs one ERROR line and still shows the start address, with "?"
  // for the function.
  EXPECT_EQ(noSource->toString(), "Function ?. Address = 0x1000.");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("invalid trace source"), std::string::npos);

  // A configuration of another family than TraceConfigurationImpl is refused.
  class OtherConfiguration : public TraceConfiguration {
   public:
    explicit OtherConfiguration(ExecutablePtr executable) : m_Executable(std::move(executable)) {}
    // Id 3 is the configuration the foreign event below asks for.
    int getId() const override { return 3; }
    void addExec(const ExecKey&, ExecutablePtr) override {}
    void addExecs(const ExecutableMap&) override {}
    // The world's executable is returned for every key and timestamp, so the refusal can only come
    // from the configuration's type.
    ExecutablePtr getExec(const ExecKey&, std::uint64_t) const override { return m_Executable; }
    std::vector<ExecutablePtr> getExecs() const override { return {}; }
    int getIntValue() const override { return 0; }
    const AddressMap& getAddressMap() const override { return m_Map; }
    const std::string& getName() const override { return m_Name; }
    void getAllSourceFiles(std::vector<std::string>&, const bool&) const override {}
    void getSourceFiles(int, std::vector<std::string>&, const bool&) const override {}
    void addAddressEntries(ExecKey, const AddressEntrySet&) override {}

   private:
    ExecutablePtr m_Executable;
    AddressMap m_Map;
    std::string m_Name = "default";
  };
  auto executable = std::make_shared<ov_sym_service::Executable>(&world.executable);
  world.dataSet->addTraceConfiguration(std::make_shared<OtherConfiguration>(executable));
  auto foreign =
      createAsmLinearProgramTraceEvent(world.dataSet, 3, 1, -1, -1, kLookupTs, 0, 0x1000, 0, historyOf({1}), -1);
  try {
    foreign->getExecHistInstInfo();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.getMessage(), "invalid trace configuration object");
  }
  // The cache stays empty: the next call throws again.
  EXPECT_THROW(foreign->getExecHistInstInfo(), Exception);
}

TEST(ProgramEventLookups, SourceAndTargetInstructions) {
  LookupWorld world;
  // The call's index is 77, its source 0x1004 and its target 0x1010, both inside main, so the
  // description names main twice.
  auto call = createAsmFunctionCallEvent(world.dataSet, 0, 1, -1, -1, kLookupTs, 77, 0x1000, 0x1004, 0, 0x1010, 0,
                                         historyOf({true, false}));
  auto source = call->getSrcInstInfo();
  ASSERT_FALSE(source->isNull());
  EXPECT_EQ(source->getRuntimeAddress(), 0x1004u);
  EXPECT_FALSE(source->getHistoryFlag());  // flag of the last history entry
  EXPECT_EQ(source->getHistoryValue(), 77u);  // the event's index
  EXPECT_EQ(call->getSrcInstInfo(), source);  // cached
  // The target info takes the flag of the last history entry too, but a value of 0 rather than the
  // index.
  auto target = call->getTargInstInfo();
  ASSERT_FALSE(target->isNull());
  EXPECT_EQ(target->getRuntimeAddress(), 0x1010u);
  EXPECT_FALSE(target->getHistoryFlag());
  EXPECT_EQ(target->getHistoryValue(), 0u);
  EXPECT_EQ(call->getTargInstInfo(), target);
  EXPECT_EQ(call->toString(), "Call from main to main. Source address = 0x1004. Target address = 0x1010.");

  // With an empty history the source flag is true.
  auto empty =
      createAsmBranchEvent(world.dataSet, 0, 1, -1, -1, kLookupTs, 0, 0x1000, 0x1004, 0, 0x1010, 0, ExecHistory(), -1);
  EXPECT_TRUE(empty->getSrcInstInfo()->getHistoryFlag());
}

// An unknown address gives a null info that is not cached. Only the source lookup logs: the
// target's unknown address adds no line, and each new source call logs again.
TEST(ProgramEventLookups, UnknownAddressesGiveNullInfosAndAreLookedUpAgain) {
  LookupWorld world;
  LogCapture log("ERROR");
  auto branch = createAsmBranchEvent(world.dataSet, 0, 1, -1, -1, kLookupTs, 0, 0x1000, kUnknownAddress, 0,
                                     kUnknownAddress, 0, historyOf({1}), -1);
  EXPECT_TRUE(branch->getSrcInstInfo()->isNull());
  EXPECT_TRUE(branch->getTargInstInfo()->isNull());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: [getSrcInstInfo] Address + 18446744073709551615 is invalid"});
  EXPECT_TRUE(branch->getSrcInstInfo()->isNull());
  EXPECT_EQ(log.lines().size(), 2u);  // looked up, and logged, again

  // An address without an instruction: a null info, found again on every call.
  auto call = createAsmFunctionCallEvent(world.dataSet, 0, 1, -1, -1, kLookupTs, 0, 0x1000, 0x7000, 0, 0x7000, 0,
                                         historyOf({1}));
  // An address with no instruction is queried on every call, so two calls raise the lookup counter
  // by two.
  const int before = world.executable.lookups;
  EXPECT_TRUE(call->getSrcInstInfo()->isNull());
  EXPECT_TRUE(call->getSrcInstInfo()->isNull());
  EXPECT_EQ(world.executable.lookups, before + 2);

  // No configuration: null infos, never empty pointers.
  auto lost =
      createAsmInterruptEvent(world.dataSet, 42, 1, -1, -1, kLookupTs, 0, 0x1000, 0x1004, 0, 0x1010, 0, historyOf({1}));
  ASSERT_TRUE(lost->getSrcInstInfo());
  EXPECT_TRUE(lost->getSrcInstInfo()->isNull());
  ASSERT_TRUE(lost->getTargInstInfo());
  EXPECT_TRUE(lost->getTargInstInfo()->isNull());
}

}  // namespace
}  // namespace vexaov
