// Trace configurations: executables by key, source files, address entries and the U-Boot address lookup.
#include <gtest/gtest.h>

#include "analysisdata/TraceEvents.h"
#include "analysisdata/tests/EventTestSupport.h"

namespace vexaov {
namespace {

using testsupport::FakeExecutable;
using testsupport::LogCapture;

// The handle wraps the address of a test-owned fake, and get_impl later returns that same address.
// Each test therefore declares its fakes before any configuration so they outlive every handle.
ExecutablePtr handle(FakeExecutable& executable) { return std::make_shared<ov_sym_service::Executable>(&executable); }

TEST(TraceConfiguration, GetExecFallsBackToAnyContextOfTheSource) {
  FakeExecutable any, two;
  struct Case {
    const char* name;
    std::vector<ExecKey> registered;
    ExecKey asked;
    int expected;  // 0 none, 1 `any`, 2 `two`
  };
  // Traced rules: an exact key wins, including over a kAnyContext entry for the same source. A
  // kAnyContext entry answers any other context of its source. A different context or a different
  // source finds nothing.
  const Case cases[] = {
      {"exact key", {{5, 2}}, {5, 2}, 2},
      {"any context of the source", {{5, kAnyContext}}, {5, 3}, 1},
      {"other context only", {{5, 2}}, {5, 3}, 0},
      {"exact key before any context", {{5, kAnyContext}, {5, 2}}, {5, 2}, 2},
      {"other source", {{6, kAnyContext}}, {5, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto configuration = createTraceConfiguration(1);
    // Registering kAnyContext keys with `any` and every other key with `two` lets the returned
    // impl show which entry answered.
    for (const ExecKey& key : c.registered) configuration->addExec(key, handle(key.second == kAnyContext ? any : two));
    const ExecutablePtr found = configuration->getExec(c.asked, 0x1234);
    const ov_sym_service::Executable_Impl* expected = c.expected == 0 ? nullptr : c.expected == 1 ? &any : &two;
    EXPECT_EQ(found ? found->get_impl() : nullptr, expected);
  }
}

TEST(TraceConfiguration, AddExecFillsAnEmptyEntryOnceAndThenWarns) {
  FakeExecutable first, second;
  LogCapture log("WARNING");
  auto configuration = createTraceConfiguration(1);
  // A null handle still creates an entry, which getExecs lists as empty.
  configuration->addExec({1, 0}, nullptr);
  ASSERT_EQ(configuration->getExecs().size(), 1u);
  EXPECT_FALSE(configuration->getExecs()[0]);
  auto firstHandle = handle(first);
  configuration->addExec({1, 0}, firstHandle);
  // Filling the empty entry is not a replacement, so no warning is logged. Only the third call,
  // made against a filled entry, warns and keeps the first handle.
  EXPECT_TRUE(log.lines().empty());
  configuration->addExec({1, 0}, handle(second));
  EXPECT_EQ(configuration->getExec({1, 0}, 0), firstHandle);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "WARNING: [TraceConfigurationImpl::addExec] executable object already exists; will not replace"});
  // addExecs keeps present keys.
  ExecutableMap more{{{1, 0}, handle(second)}, {{2, 0}, handle(second)}};
  // Keys already present keep their handle, and only {2,0} is added.
  configuration->addExecs(more);
  EXPECT_EQ(configuration->getExec({1, 0}, 0), firstHandle);
  EXPECT_EQ(configuration->getExec({2, 0}, 0)->get_impl(), &second);
  EXPECT_EQ(configuration->getExecs().size(), 2u);
}

TEST(TraceConfiguration, SourceFilesOfTheKindOrOfAllSources) {
  FakeExecutable windows({"C:\\work\\fw\\app.elf", "boot.elf"});
  FakeExecutable posix({"/opt/images/rtos.elf"});
  FakeExecutable other({"/x/other.elf"});
  auto configuration = createTraceConfigurationWithExecs(
      2, ExecutableMap{{{3, 0}, handle(windows)}, {{11, 0}, handle(posix)}, {{4, 0}, handle(other)}, {{3, 1}, nullptr}},
      0, AddressMap());
  struct Case {
    int kind;
    bool strip;
    std::vector<std::string> expected;
  };
  // Traced results: kind 3 lists source 3's files, then source 11's files. Kind 11 and the
  // unregistered kind 7 list only source 11's files. Source 4's files never appear, and the null
  // {3,1} entry adds nothing. With strip set, the directory is removed for both backslash and
  // slash paths.
  const Case cases[] = {
      {3, true, {"app.elf", "boot.elf", "rtos.elf"}},
      {3, false, {"C:\\work\\fw\\app.elf", "boot.elf", "/opt/images/rtos.elf"}},
      {11, true, {"rtos.elf"}},
      {7, true, {"rtos.elf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Starting from "kept" shows that results are appended, not written over the vector.
    std::vector<std::string> out{"kept"};
    configuration->getSourceFiles(c.kind, out, c.strip);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected);
  }
  std::vector<std::string> all;
  // Only source 11's files come back, and a configuration without source 11 returns nothing.
  configuration->getAllSourceFiles(all, true);
  EXPECT_EQ(all, std::vector<std::string>{"rtos.elf"});
  auto noEleven = createTraceConfigurationWithExecs(2, ExecutableMap{{{3, 0}, handle(windows)}}, 0, AddressMap());
  all.clear();
  noEleven->getAllSourceFiles(all, true);
  EXPECT_TRUE(all.empty());
}

TEST(TraceConfiguration, ConstructionValuesAndAddressEntries) {
  AddressMap addresses{{{1, 2}, {{0x10, 0x20}}}};
  auto configuration = createTraceConfigurationWithExecs(9, ExecutableMap(), 5, addresses);
  EXPECT_EQ(configuration->getId(), 9);
  EXPECT_EQ(configuration->getIntValue(), 5);
  EXPECT_EQ(configuration->getName(), "default");
  configuration->addAddressEntries({1, 2}, {{0x10, 0x99}, {0x30, 0x40}});  // ordered by the first word alone
  configuration->addAddressEntries({7, 7}, {{0x50, 0x60}});
  const AddressMap& map = configuration->getAddressMap();
  // Key {1,2} gained only {0x30,0x40}, because {0x10,0x99} has the same first word as the existing
  // record. Key {7,7} was created by the call.
  ASSERT_EQ(map.size(), 2u);
  const AddressEntrySet& first = map.at({1, 2});
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first.begin()->second, 0x20u);  // the existing record stays
  EXPECT_EQ(map.at({7, 7}).size(), 1u);
  // A configuration created with only an id has int value 0 and an empty address map.
  auto plain = createTraceConfiguration(4);
  EXPECT_EQ(plain->getIntValue(), 0);
  EXPECT_TRUE(plain->getAddressMap().empty());
}

TEST(UbootTraceConfiguration, AddressSelectsTheImageThatCoversIt) {
  FakeExecutable loader({"u-boot"}), relocated({"u-boot-relocated"}), spl({"spl"});
  loader.addCodeSymbol(0x1000, 0x100);
  loader.addCodeSymbol(0x1100, 0x100);  // joins the first range
  relocated.addCodeSymbol(0x8000, 0x200);
  relocated.addCodeSymbol(0x1080, 0x100);  // overlaps the loader
  // Adjacent symbols merge into one range, as the loader's two symbols form [0x1000,0x1200). Range
  // ends are exclusive, which is why 0x1200 and 0x8200 find nothing.
  spl.addCodeSymbol(0x9000, 0);            // empty range, ignored
  const ExecutableMap executables{{{1, 0}, handle(relocated)}, {{1, 5}, handle(loader)}, {{2, 0}, handle(spl)}};
  UbootTraceConfiguration configuration(0, executables, 0, AddressMap());
  struct Case {
    std::uint64_t address;
    const ov_sym_service::Executable_Impl* expected;
  };
  const Case cases[] = {
      {0x1000, &loader},     {0x10FF, &relocated},  // both cover it: the one registered under the lower key
      {0x1180, &loader},     {0x11FF, &loader},     {0x1200, nullptr},
      {0x81FF, &relocated},  {0x8200, nullptr},     {0x9000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Key {9,9} is registered nowhere, so every result here comes from the address alone.
    const ExecutablePtr found = configuration.getExec({9, 9}, c.address);
    EXPECT_EQ(found ? found->get_impl() : nullptr, c.expected);
  }
  // Address 0 looks up by key.
  EXPECT_EQ(configuration.getExec({1, 5}, 0)->get_impl(), &loader);
  // With address 0, an unregistered key finds nothing, even though images cover other addresses.
  EXPECT_FALSE(configuration.getExec({9, 9}, 0));
  // Ranges in address order: [0x1000,0x1080) loader, [0x1080,0x1180) both, [0x1180,0x1200) loader, [0x8000,0x8200).
  std::vector<const ov_sym_service::Executable_Impl*> listed;
  // The same image can appear more than once in getExecs. The five expected entries follow the
  // range order in the comment above.
  for (const ExecutablePtr& executable : configuration.getExecs()) listed.push_back(executable->get_impl());
  EXPECT_EQ(listed, (std::vector<const ov_sym_service::Executable_Impl*>{&loader, &relocated, &loader, &loader,
                                                                         &relocated}));
}

TEST(UbootTraceConfiguration, ChoiceAmongOverlappingImagesIsStable) {
  // The same images registered in either key order: the lower key wins, whatever the objects' addresses.
  for (int round = 0; round < 2; ++round) {
    // Heap objects are created afresh each round, and the round swaps which of them sits under the
    // lower key. A choice made by object address rather than by key would therefore fail one of
    // the rounds.
    auto a = std::make_unique<FakeExecutable>(std::vector<std::string>{"a"});
    auto b = std::make_unique<FakeExecutable>(std::vector<std::string>{"b"});
    a->addCodeSymbol(0x100, 0x10);
    b->addCodeSymbol(0x100, 0x10);
    FakeExecutable* low = round == 0 ? a.get() : b.get();
    FakeExecutable* high = round == 0 ? b.get() : a.get();
    UbootTraceConfiguration configuration(0, ExecutableMap{{{1, 0}, handle(*high)}, {{0, 0}, handle(*low)}}, 0,
                                          AddressMap());
    EXPECT_EQ(configuration.getExec({0, 0}, 0x108)->get_impl(), low);
    EXPECT_EQ(configuration.getExecs().size(), 2u);
  }
}

TEST(UbootTraceConfiguration, EmptyExecutableHandleIsRefused) {
  // A default-constructed Executable has no impl, and building the configuration from it must
  // throw.
  ExecutableMap executables{{{1, 0}, std::make_shared<ov_sym_service::Executable>()}};
  try {
    UbootTraceConfiguration configuration(0, executables, 0, AddressMap());
    // Reached only if the constructor returns normally. An exception of any other type ends the
    // test with an error instead of reaching the catch.
    ADD_FAILURE() << "no exception";
  } catch (const ov_sym_service::Error& error) {
    EXPECT_EQ(error.code, 16);
    EXPECT_EQ(error.text, "Attempt to dereference a null impl");
  }
}

}  // namespace
}  // namespace vexaov
