// The module base: dependency counting on enable and disable, cascade, failing and throwing actions, the
// "Enable Trace" write-back and the index at the end of a name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModuleTestSupport.h"
#include "common/Exception.h"
#include "target.access/tests/OutputCapture.h"
#include "trace.config/ConfigurationModule.h"

namespace {

using vexaov::ConfigurationModule;

// Records its actions in a shared journal; its enable action can fail or throw.
class FakeModule : public ConfigurationModule {
 public:
  // The journal is held by reference and must outlive the module; the block defaults to none, and
  // modules without one still enable.
  FakeModule(const std::string& name, std::vector<std::string>& journal,
             std::shared_ptr<vexaov::ConfigBlock> block = nullptr)
      : ConfigurationModule(name, std::move(block)), m_Journal(journal) {}
  int getModuleType() override { return 2; }
  bool writeEnableRegisters(Access) override { return true; }
  bool writeDisableRegisters(Access) override { return true; }
  // The call is recorded before failing or throwing, so the journal lists every action the base
  // class attempted, including the failing one.
  bool enableModule(Access) override {
    m_Journal.push_back("enable " + getName());
    if (throwOnEnable) throw vexaov::Exception("FakeModule", 1, "Error while writing CTL");
    return enableResult;
  }
  bool disableModule(Access) override {
    m_Journal.push_back("disable " + getName());
    if (throwOnDisable) throw vexaov::Exception("FakeModule", 1, "Error while writing CTL");
    return disableResult;
  }
  // Public switches that make the next own action return false or throw; all default to success.
  bool enableResult = true;
  bool disableResult = true;
  bool throwOnEnable = false;
  bool throwOnDisable = false;

 private:
  std::vector<std::string>& m_Journal;
};

// Builds a block named "B" whose boolean "Enable Trace" starts at the given value, so the base
// class's write-back can be observed.
std::shared_ptr<vexaov::ConfigBlock> blockWithEnableTrace(bool value) {
  return tctest::BlockBuilder("B").flag("Enable Trace", value).build();
}

// A shared dependency is enabled only by its first dependent and disabled only by its last, and
// its "Enable Trace" follows its enabled state. The journal shows dependencies acted on before the
// module on enable and after it on disable.
TEST(ConfigurationModule, SharedDependencyIsSwitchedOnByTheFirstAndOffByTheLast) {
  std::vector<std::string> journal;
  auto d = std::make_shared<FakeModule>("D", journal, blockWithEnableTrace(false));
  auto a = std::make_shared<FakeModule>("A", journal);
  auto b = std::make_shared<FakeModule>("B", journal);
  a->addDependency(d);
  b->addDependency(d);

  struct Step {
    const char* what;
    std::function<bool()> run;
    std::int32_t count;
    bool dEnabled;
    std::vector<std::string> actions;
  } steps[] = {
      {"enable A", [&] { return a->enable(nullptr); }, 1, true, {"enable D", "enable A"}},
      {"enable B", [&] { return b->enable(nullptr); }, 2, true, {"enable B"}},
      {"disable A", [&] { return a->disable(nullptr, false); }, 1, true, {"disable A"}},
      {"disable B", [&] { return b->disable(nullptr, false); }, 0, false, {"disable B", "disable D"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // Cleared per step so the expected actions cover that call alone.
    journal.clear();
    EXPECT_TRUE(step.run());
    EXPECT_EQ(journal, step.actions);
    EXPECT_EQ(d->getDependentCount(), step.count);
    EXPECT_EQ(d->isEnabled(), step.dEnabled);
    EXPECT_EQ(tctest::enableTraceOf(d->getConfigBlock()), step.dEnabled);
  }
}

// Without cascade, disabling A leaves a dependency it never enabled untouched. With cascade, D is
// disabled anyway, and its dependent count stays at 0 rather than going below.
TEST(ConfigurationModule, CascadeDisablesADependencyThatWasNeverEnabledThroughTheModule) {
  for (bool cascade : {false, true}) {
    SCOPED_TRACE(cascade);
    std::vector<std::string> journal;
    auto d = std::make_shared<FakeModule>("D", journal);
    auto a = std::make_shared<FakeModule>("A", journal);
    a->addDependency(d);
    EXPECT_TRUE(a->disable(nullptr, cascade));
    EXPECT_EQ(d->getDependentCount(), 0);
    std::vector<std::string> expected = {"disable A"};
    if (cascade) expected.push_back("disable D");
    EXPECT_EQ(journal, expected);
  }
}

// A false result from the module's own action makes enable return false without any output. Yet
// isEnabled still reports true and "Enable Trace" keeps its old value.
TEST(ConfigurationModule, FailingActionLeavesTheModuleEnabledAndEnableTraceUntouched) {
  std::vector<std::string> journal;
  auto block = blockWithEnableTrace(false);
  auto a = std::make_shared<FakeModule>("A", journal, block);
  a->enableResult = false;
  tatest::CoutCapture out;
  EXPECT_FALSE(a->enable(nullptr));
  EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(tctest::enableTraceOf(block));
  EXPECT_EQ(out.take(), "");

  // A failing switch-off keeps the dependencies held.
  auto d = std::make_shared<FakeModule>("D", journal);
  auto b = std::make_shared<FakeModule>("B", journal);
  b->addDependency(d);
  ASSERT_TRUE(b->enable(nullptr));
  b->disableResult = false;
  journal.clear();
  // Even with cascade the failed disable of B stops before D is released, so D keeps its count of
  // 1 and stays enabled.
  EXPECT_FALSE(b->disable(nullptr, true));
  EXPECT_EQ(journal, std::vector<std::string>{"disable B"});
  EXPECT_EQ(d->getDependentCount(), 1);
  EXPECT_TRUE(d->isEnabled());
}

// An exception from the own action is logged once as "Cannot enable module" or "Cannot disable
// module" followed by its message, and becomes false. isEnabled afterwards matches the requested
// state, while "Enable Trace" keeps its starting value, the opposite of the request.
TEST(ConfigurationModule, ThrowingRegisterAccessIsLoggedAndTurnedIntoFalse) {
  struct Case {
    bool enable;
    const char* line;
  } cases[] = {
      {true, "- 12:34:56.789 [vexaov.ov.tc.config.ConfigurationModule] ERROR: Cannot enable module: Error while "
             "writing CTL\n"},
      {false, "- 12:34:56.789 [vexaov.ov.tc.config.ConfigurationModule] ERROR: Cannot disable module: Error while "
              "writing CTL\n"},
  };
  for (const auto& k : cases) {
    std::vector<std::string> journal;
    auto block = blockWithEnableTrace(!k.enable);
    auto a = std::make_shared<FakeModule>("A", journal, block);
    a->throwOnEnable = a->throwOnDisable = true;
    tatest::CoutCapture out;
    EXPECT_FALSE(k.enable ? a->enable(nullptr) : a->disable(nullptr, false));
    EXPECT_EQ(out.take(), k.line);
    EXPECT_EQ(a->isEnabled(), k.enable);
    EXPECT_EQ(tctest::enableTraceOf(block), !k.enable);
  }
}

// Dependencies are enabled in the order they were added, and the first failure ends the enable. D3
// is never tried and A's own action never runs, but D2 keeps the dependent count taken before its
// action failed.
TEST(ConfigurationModule, FailingDependencyStopsTheEnableBeforeTheModulesOwnAction) {
  std::vector<std::string> journal;
  auto d1 = std::make_shared<FakeModule>("D1", journal);
  auto d2 = std::make_shared<FakeModule>("D2", journal);
  auto d3 = std::make_shared<FakeModule>("D3", journal);
  auto a = std::make_shared<FakeModule>("A", journal);
  d2->enableResult = false;
  a->addDependency(d1);
  a->addDependency(d2);
  a->addDependency(d3);
  EXPECT_FALSE(a->enable(nullptr));
  EXPECT_EQ(journal, (std::vector<std::string>{"enable D1", "enable D2"}));
  EXPECT_FALSE(a->isEnabled());
  EXPECT_EQ(d2->getDependentCount(), 1);
  EXPECT_EQ(d3->getDependentCount(), 0);
}

// "Enable Trace" is written back only into a boolean attribute; a textual one keeps the string
// "false", and a module with no block still enables.
TEST(ConfigurationModule, EnableTraceIsWrittenOnlyIntoABooleanAttribute) {
  std::vector<std::string> journal;
  auto textual = tctest::BlockBuilder("B").text("Enable Trace", "false").build();
  auto a = std::make_shared<FakeModule>("A", journal, textual);
  auto noBlock = std::make_shared<FakeModule>("N", journal);
  EXPECT_TRUE(a->enable(nullptr));
  EXPECT_TRUE(noBlock->enable(nullptr));
  auto attribute = std::dynamic_pointer_cast<vexaov::StringAttribute>(textual->getConfigAttribute("Enable Trace"));
  ASSERT_TRUE(attribute);
  EXPECT_EQ(attribute->getValue(false), "false");
}

// The index comes from the last whitespace-separated word, and leading digits count while trailing
// letters are ignored, so "5x" gives 5. A word not starting with a digit fails, as do a minus
// sign, a value beyond 32 bits and a name without a word. A failure leaves the passed index as it
// was.
TEST(ConfigurationModule, IndexFromTheLastWordOfTheName) {
  struct Case {
    const char* name;
    bool ok;
    std::uint32_t index;
  } cases[] = {
      {"GPP Funnel Port 7", true, 7}, {"Port 3", true, 3},      {"Port\t12  ", true, 12},
      {"Port 5x", true, 5},           {"Port x5", false, 99},   {"", false, 99},
      {"Port", false, 99},            {"Port -1", false, 99},   {"Port 99999999999", false, 99},
  };
  std::vector<std::string> journal;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    FakeModule module(k.name, journal);
    // Preset to 99 so a failed parse shows the output was left unwritten.
    std::uint32_t index = 99;
    EXPECT_EQ(module.getIndexFromName(index), k.ok);
    EXPECT_EQ(index, k.index);
  }
}

}  // namespace
