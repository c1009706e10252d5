// The processor layer: which processors start creates, the order events and the end reach them, and that a
// failing processor does not stop the others.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pipeline/DecoderStack.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "processors/ZelkorProcessorLayer.h"
#include "processors/tests/ProcessorTestSupport.h"

namespace zelkor {
namespace {

using vexaov::processortest::TempFolder;
using vexaov::processortest::readWholeFile;

// Counts the events that get past the processor layer.
class CountingStage : public ZelkorDecorator {
 public:
  using ZelkorDecorator::ZelkorDecorator;
  // Counts only events that reach the inner stage. It reports that it takes events, so the layer
  // has a stage to forward them to, and the count shows whether they got that far.
  void processEvents(std::shared_ptr<vexaov::TraceEvent>) override { ++events; }
  bool processesEvents() override { return true; }
  int events = 0;
};

// Appends "<name> event", "<name> empty" or "<name> finished" to a vector shared by all instances,
// which records the order of calls across processors. The entry is written before any throw, so
// failing calls are recorded too.
class RecordingProcessor : public vexaov::ITraceEventProcessor {
 public:
  RecordingProcessor(std::string name, std::vector<std::string>& calls, bool throws = false)
      : m_Name(std::move(name)), m_Calls(calls), m_Throws(throws) {}
  void processTraceEvent(std::shared_ptr<vexaov::TraceEvent> event) override {
    m_Calls.push_back(m_Name + (event ? " event" : " empty"));
    if (m_Throws) throw std::runtime_error("bad event for " + m_Name);
  }
  void processingFinished() override {
    m_Calls.push_back(m_Name + " finished");
    if (m_Throws) throw std::runtime_error("cannot write " + m_Name);
  }

 private:
  std::string m_Name;
  // Refers to the caller's vector, which must outlive the processor.
  std::vector<std::string>& m_Calls;
  bool m_Throws;
};

class ProcessorLayerTest : public ::testing::Test {
 protected:
  // The layer wraps the counting stage, which wraps a core Zelkor. All of them share `properties`,
  // so values set by a test before startLayer are the ones start reads.
  ProcessorLayerTest()
      : properties(std::make_shared<vexaov::PropertiesHolder>()),
        inner(std::make_shared<CountingStage>(std::make_shared<Zelkor>(properties))),
        layer(std::make_shared<ZelkorProcessorLayer>(inner)) {}

  // Runs start and returns what it wrote to standard error.
  std::string startLayer() {
    ::testing::internal::CaptureStderr();
    // The capture must begin before start, and GetCapturedStderr ends it.
    layer->start();
    return ::testing::internal::GetCapturedStderr();
  }

  std::shared_ptr<vexaov::PropertiesHolder> properties;
  std::shared_ptr<CountingStage> inner;
  std::shared_ptr<ZelkorProcessorLayer> layer;
  TempFolder folder;
};

TEST_F(ProcessorLayerTest, NoSwitchCreatesNothingAndReadsNoConfiguration) {
  EXPECT_EQ(startLayer(), "");
  EXPECT_EQ(layer->processorCount(), 0u);
}

// ProcessorFlag22, with a configuration path that does not exist, only leads to the NULL
// configuration warning and creates no processor.
TEST_F(ProcessorLayerTest, ReservedSwitchReadsTheConfigurationOnly) {
  properties->setBool(ZelkorProperty::ProcessorFlag22, true);
  properties->setString(ZelkorProperty::ConfigurationFile, folder.file("missing.xml"));
  const std::string err = startLayer();
  EXPECT_NE(err.find("WARNING:  NULL configuration\n"), std::string::npos) << err;
  EXPECT_EQ(layer->processorCount(), 0u);
}

// The expected timeline path takes the output name rows.csv with its extension replaced by
// .timeline.
TEST_F(ProcessorLayerTest, TimelineSwitchWritesTheTimelineNextToTheOutput) {
  properties->setBool(ZelkorProperty::TimelineEnabled, true);
  properties->setString(ZelkorProperty::OutputFile, folder.file("rows.csv"));
  properties->setUInt(ZelkorProperty::ProcessorParameter, 3);
  startLayer();
  ASSERT_EQ(layer->processorCount(), 1u);
  // A null event reaches the timeline processor but is not forwarded to the inner stage.
  layer->processEvents(nullptr);
  EXPECT_EQ(inner->events, 0);  // events stop at the processors
  layer->finishProcessors();
  EXPECT_EQ(readWholeFile(folder.file("rows.timeline")), "***Version 3\n***TraceType: Linux Kernel Space\n3 0");
}

TEST_F(ProcessorLayerTest, CoverageOptionsAreParsedAndAnnounced) {
  const struct {
    const char* options;
    const char* announced;
  } cases[] = {
      {"'--big-executable'", "Code coverage enabled options `'--big-executable'`"},
      {"--nope", "Unrecognized options `--nope`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // Each case gets a fresh layer, so each start sees only the options of its own case.
    layer = std::make_shared<ZelkorProcessorLayer>(inner);
    properties->setBool(ZelkorProperty::CodeCoverageEnabled, true);
    properties->setString(ZelkorProperty::CodeCoverageOptions, c.options);
    const std::string err = startLayer();
    EXPECT_NE(err.find(c.announced), std::string::npos) << err;
  }
}

// Type 3 makes no processor and prints "Unknown processor type : 3". createProcessor with -1 adds
// nothing to the count either.
TEST_F(ProcessorLayerTest, UnknownTypeMakesNoProcessor) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(layer->makeProcessor(3, "out.csv", nullptr, {}, 0));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unknown processor type : 3\n");
  layer->createProcessor(-1, "out.csv", {}, 0);
  EXPECT_EQ(layer->processorCount(), 0u);
}

// Each event reaches every processor in the order they were added before the next event is handed
// out, and finishProcessors keeps the same order.
TEST_F(ProcessorLayerTest, EventsAndTheEndReachProcessorsInCreationOrder) {
  std::vector<std::string> calls;
  layer->addProcessor(std::make_shared<RecordingProcessor>("first", calls));
  layer->addProcessor(std::make_shared<RecordingProcessor>("second", calls));
  layer->processEvents(nullptr);
  layer->finishProcessors();
  EXPECT_EQ(calls, (std::vector<std::string>{"first empty", "second empty", "first finished", "second finished"}));
}

// bad throws on every call, yet good still receives every call. Only the first failure is printed
// in full. The other three (two events and the finish) are folded into "failed 3 more times".
TEST_F(ProcessorLayerTest, AThrowingProcessorDoesNotStopTheOthers) {
  std::vector<std::string> calls;
  layer->addProcessor(std::make_shared<RecordingProcessor>("bad", calls, true));
  layer->addProcessor(std::make_shared<RecordingProcessor>("good", calls));
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) layer->processEvents(nullptr);
  layer->finishProcessors();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, (std::vector<std::string>{"bad empty", "good empty", "bad empty", "good empty", "bad empty",
                                             "good empty", "bad finished", "good finished"}));
  EXPECT_EQ(err,
            "ERROR: [ZelkorProcessorLayer] processor 0 failed: bad event for bad\n"
            "ERROR: [ZelkorProcessorLayer] processor 0 failed 3 more times\n");
}

// parse reads whitespace-separated switches: -B or --big-executable, -A or --separate-coverage,
// and quoted forms. One unrecognised word fails the whole parse and leaves both switches false, as
// "-B stray" shows. The error starts with "ERROR: " and ends with a blank line.
TEST(CriticalCodeOptionsTest, ParseSetsTheSwitches) {
  const struct {
    const char* text;
    bool understood, bigExecutable, separateCoverage;
  } cases[] = {
      {"", true, false, false},
      {"--big-executable", true, true, false},
      {"-B -A", true, true, true},
      {"  --separate-coverage   ", true, false, true},
      {"'--big-executable'", true, true, false},
      {"\"-A\"", true, false, true},
      {"'--big-executable", true, true, false},  // the last character goes whatever it is
      {"--nope", false, false, false},
      {"stray", false, false, false},
      {"-B stray", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CriticalCodeOptions options;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(options.parse(c.text), c.understood);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(options.bigExecutable(), c.bigExecutable);
    EXPECT_EQ(options.separateCoverage(), c.separateCoverage);
    if (c.understood) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.rfind("ERROR: ", 0), 0u) << err;
      EXPECT_EQ(err.substr(err.size() - 2), "\n\n");
    }
  }
}

// The platform skips handing events over only where no stage does anything with them: kt9.decoder's stack, with
// the processor layer inside, takes them; kt9.stmtrace's stack and a bare core do not; a stage derived from the
// core, which may, does.
TEST(ProcessesEventsTest, OnlyStacksWithAStageThatTakesEventsAskForThem) {
  auto properties = std::make_shared<vexaov::PropertiesHolder>();
  // Only this stack puts the processor layer inside, and only this stack asks for events.
  const DecoderStack withProcessors = buildDecoderStack(properties, [](std::shared_ptr<IZelkor> inner) {
    return std::make_shared<ZelkorProcessorLayer>(inner);
  });
  EXPECT_TRUE(withProcessors.platform->processesEvents());
  EXPECT_FALSE(buildStmTraceStack(properties).platform->processesEvents());
  EXPECT_FALSE(buildDecoderStack(properties).platform->processesEvents());

  class DerivedCore : public Zelkor {
   public:
    using Zelkor::Zelkor;
  };
  // A class derived from Zelkor that overrides nothing answers true while Zelkor itself answers
  // false, so the answer depends on the object's dynamic type.
  EXPECT_FALSE(Zelkor(properties).processesEvents());
  EXPECT_TRUE(DerivedCore(properties).processesEvents());
}

}  // namespace
}  // namespace zelkor
