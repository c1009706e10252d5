/*
 * Checks how config blocks are read, written back, copied and edited, and that one configuration
 * can be used from several threads at once. Reading is checked for duplicate children, items with
 * nothing chosen and the log lines each produces, with output captured under a pinned clock so
 * whole lines can be compared. Writing is checked for the order of children, and mutable blocks
 * for how added copies get unique names and lose them on removal. The last test runs lookups,
 * edits, clones and saves on four threads and then checks the final attribute count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/ConfigAttributeLMX.h"
#include "common/ConfigBlockLMX.h"
#include "common/Log.h"
#include "common/tests/ConfigTestSupport.h"

namespace vexaov {
namespace {

using testing_support::compact;
using testing_support::configurationFromText;
using testing_support::documentWithBlock;

// Log lines of `action`, written with a pinned clock so that two captures can be compared whole.
std::string capturedLog(const std::function<void()>& action) {
  // The fixed clock value shows up in every line as the timestamp 00:00:00.000, so two captures of
  // the same action match exactly.
  vexaov::Log::setClockSource([] { return vexaov::Log::Clock{true, std::tm{}, 0}; });
  ::testing::internal::CaptureStdout();
  action();
  std::string text = ::testing::internal::GetCapturedStdout();
  // Passing nullptr puts the normal clock back, so later tests get real timestamps.
  vexaov::Log::setClockSource(nullptr);
  return text;
}

// Reading a block element: duplicates keep the first child, logged in a read-only block and dropped silently in a
// mutable one; an attribute and a block may share a name; an item with nothing chosen is logged with its choice
// number.
TEST(ConfigBlockTest, DuplicatesAndEmptyItemsWhileReading) {
  // Four children share the name X: a string and an int32 attribute, then a read-only block and a
  // mutable block.
  const std::string items =
      "<StringAttribute><Name>X</Name><DefaultValue>text</DefaultValue></StringAttribute>"
      "<Int32Attribute><Name>X</Name><DefaultValue>1</DefaultValue></Int32Attribute>"
      "<ConfigBlock><Name>X</Name></ConfigBlock>"
      "<ConfigBlock><Name>X</Name><Mutable>true</Mutable></ConfigBlock>";
  // A read-only block logs one error per duplicate, the block error with the name X directly after
  // its text; a block marked mutable drops the duplicates with no log.
  const struct {
    const char* flags;
    std::string log;
  } cases[] = {{"",
                "- 00:00:00.000 [vexaov.configblock.lmx] ERROR: duplicate attribute was found\n"
                "- 00:00:00.000 [vexaov.configblock.lmx] ERROR: duplicate config block was foundX\n"},
               {"<Mutable>true</Mutable>", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    std::shared_ptr<Configuration> configuration;
    const std::string log =
        capturedLog([&] { configuration = configurationFromText(documentWithBlock(items, c.flags)); });
    auto block = configuration->getConfigBlock("B");
    ASSERT_TRUE(block);
    // The first of the two attributes, the string, is kept, along with the first of the two
    // blocks, the read-only one.
    EXPECT_EQ(block->getConfigAttributes()->size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<StringAttribute>(block->getConfigAttribute("X")));
    ASSERT_EQ(block->getConfigBlocks()->size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ConfigBlockLMX>(block->getConfigBlock("X")));
    EXPECT_EQ(log, c.log);
  }

  c_ConfigBlock element;
  element.set_Name("Empty");
  // The appended item has no attribute chosen; both block classes skip it and log an error whose
  // number comes from the item's choice.
  element.append_anon_StringAttribute();
  std::shared_ptr<ConfigBlock> readOnly;
  std::shared_ptr<ConfigBlock> writable;
  std::string log = capturedLog([&] { readOnly = ConfigBlockLMX::create(element, ""); });
  EXPECT_NE(log.find("ERROR: Unknown attribute : 14\n"), std::string::npos) << log;
  log = capturedLog([&] { writable = MutableConfigBlockLMX::create(element, ""); });
  // The mutable class logs different words, attribute type, for the same case.
  EXPECT_NE(log.find("ERROR: Unknown attribute type : 14\n"), std::string::npos) << log;
  // An empty parent name still gets the dot, so the unique name is .Empty.
  EXPECT_EQ(readOnly->getUniqueName(), ".Empty");
  EXPECT_EQ(readOnly->getConfigAttributes()->size(), 0u);
}

// Attributes are written before nested blocks whatever order they were read in, and the nested
// block's Mutable false is left out as the default.
TEST(ConfigBlockTest, WrittenBackWithAttributesBeforeNestedBlocks) {
  auto configuration = configurationFromText(documentWithBlock(
      "<StringAttribute><Name>First</Name><DefaultValue>1</DefaultValue></StringAttribute>"
      "<ConfigBlock><Name>Nested</Name><Mutable>false</Mutable></ConfigBlock>"
      "<BoolAttribute><Name>Second</Name><DefaultValue>false</DefaultValue></BoolAttribute>"));
  auto block = std::dynamic_pointer_cast<ConfigBlockLMX>(configuration->getConfigBlock("B"));
  ASSERT_TRUE(block);
  c_ConfigBlock element;
  block->populate(element);
  EXPECT_EQ(compact(element, "ConfigBlock"),
            "<ConfigBlock><Name>B</Name>"
            "<StringAttribute><Name>First</Name><DefaultValue>1</DefaultValue></StringAttribute>"
            "<BoolAttribute><Name>Second</Name><DefaultValue>false</DefaultValue></BoolAttribute>"
            "<ConfigBlock><Name>Nested</Name></ConfigBlock></ConfigBlock>");

  // A read-only copy of a mutable block keeps mutable children.
  auto writable = MutableConfigBlock::create("W");
  writable->addMutableAttribute(*MutableInt32Attribute::create("I", false));
  // A read-only clone of a mutable block keeps the mutable class for its attributes, so Mutable
  // true is still written for I.
  auto copy = ConfigBlockLMX::clone(*writable);
  EXPECT_TRUE(std::dynamic_pointer_cast<ConfigBlockLMX>(copy));
  EXPECT_TRUE(std::dynamic_pointer_cast<MutableInt32AttributeLMX>(copy->getConfigAttribute("I")));
  EXPECT_EQ(copy->getUniqueName(), "W");
  c_ConfigBlock copyElement;
  std::dynamic_pointer_cast<ConfigBlockLMX>(copy)->populate(copyElement);
  EXPECT_EQ(compact(copyElement, "ConfigBlock"),
            "<ConfigBlock><Name>W</Name><Int32Attribute><Name>I</Name><Mutable>true</Mutable>"
            "<DefaultValue>0</DefaultValue></Int32Attribute></ConfigBlock>");

  // Changing a returned list leaves the block as it was.
  auto list = block->getConfigAttributes();
  // getConfigAttributes returns a separate list; clearing it leaves both attributes in the block.
  list->clear();
  EXPECT_EQ(block->getConfigAttributes()->size(), 2u);
}

TEST(ConfigBlockTest, MutableBlockEditing) {
  auto parent = MutableConfigBlock::create("Trace");
  EXPECT_EQ(parent->getUniqueName(), "Trace");
  // Setting the parent's unique name first means children added later get Cfg.Trace as their
  // prefix.
  std::dynamic_pointer_cast<MutableConfigBlockLMX>(parent)->setUniqueName("Cfg.Trace");

  auto depth = MutableInt32Attribute::create("Depth", false);
  depth->setValue(9);
  // addMutableAttribute stores a copy named from the parent, while the original keeps an empty
  // unique name and its later edits do not reach the stored copy.
  parent->addMutableAttribute(*depth);
  auto stored = parent->getConfigAttribute("Depth");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored.get(), depth.get());
  EXPECT_TRUE(std::dynamic_pointer_cast<MutableInt32AttributeLMX>(stored));
  EXPECT_EQ(stored->getUniqueName(), "Cfg.Trace.Depth");
  EXPECT_EQ(depth->getUniqueName(), "");
  depth->setValue(10);
  EXPECT_EQ(std::dynamic_pointer_cast<Int32Attribute>(stored)->getValue(), 9);

  auto other = MutableConfigBlock::create("Other");
  // addAttribute stores the read-only class, named with the other block's unique name, Other.
  other->addAttribute(*depth);
  auto readOnly = other->getConfigAttribute("Depth");
  EXPECT_TRUE(std::dynamic_pointer_cast<Int32AttributeLMX>(readOnly));
  EXPECT_EQ(readOnly->getUniqueName(), "Other.Depth");

  // A name taken by an attribute of another kind is refused.
  const std::string log = capturedLog([&] { parent->addMutableAttribute(*MutableStringAttribute::create("Depth", false)); });
  EXPECT_NE(log.find("[vexaov.mutableconfigblock.lmx] ERROR: duplicate config attribute\n"), std::string::npos);
  // The refused attribute leaves only Depth in the block.
  EXPECT_EQ(parent->getConfigAttributes()->size(), 1u);

  auto child = MutableConfigBlock::create("Core");
  child->addMutableAttribute(*MutableBoolAttribute::create("On", false));
  // The child is stored as a copy named Cfg.Trace.Core, but its own attributes keep the names they
  // had inside Core, since they are not renamed recursively.
  parent->addMutableConfigBlock(*child);
  auto storedChild = parent->getConfigBlock("Core");
  ASSERT_TRUE(storedChild);
  EXPECT_EQ(storedChild->getUniqueName(), "Cfg.Trace.Core");
  // Children inside the copy keep their unique names.
  EXPECT_EQ(storedChild->getConfigAttribute("On")->getUniqueName(), "Core.On");
  // Both ways of adding a block already present produce the same log output.
  EXPECT_EQ(capturedLog([&] { parent->addConfigBlock(*child); }),
            capturedLog([&] { parent->addMutableConfigBlock(*child); }));

  parent->removeConfigBlock("Core");
  EXPECT_FALSE(parent->getConfigBlock("Core"));
  // Removing a block sets its unique name back to the plain name; the shared pointer held by the
  // test stays usable.
  EXPECT_EQ(storedChild->getUniqueName(), "Core");
  parent->removeConfigBlock("Core");  // absent: nothing happens

  parent->removeAttribute("Depth");
  // Removing an attribute also sets its unique name back to its plain name, as removeAllAttributes
  // does below for A.
  EXPECT_EQ(stored->getUniqueName(), "Depth");
  EXPECT_EQ(parent->getConfigAttributes()->size(), 0u);

  parent->addAttribute(*MutableStringAttribute::create("A", false));
  parent->addAttribute(*MutableStringAttribute::create("B", false));
  auto a = parent->getConfigAttribute("A");
  parent->removeAllAttributes();
  EXPECT_EQ(parent->getConfigAttributes()->size(), 0u);
  EXPECT_EQ(a->getUniqueName(), "A");

  c_ConfigBlock element;
  std::dynamic_pointer_cast<MutableConfigBlockLMX>(parent)->populate(element);
  // With every child gone, a mutable block writes only its Name and Mutable.
  EXPECT_EQ(compact(element, "ConfigBlock"), "<ConfigBlock><Name>Trace</Name><Mutable>true</Mutable></ConfigBlock>");

  parent->mergeAttributes(other);
  // Merging from other leaves other with its one attribute.
  EXPECT_EQ(other->getConfigAttributes()->size(), 1u);
}

// Lookups, edits, copies and saves of one shared configuration from several threads at once.
TEST(ConfigBlockTest, ConcurrentLookupsAndEdits) {
  auto configuration = configurationFromText(documentWithBlock(
      "<UInt32Attribute><Name>Port</Name><Mutable>true</Mutable><DefaultValue>1</DefaultValue></UInt32Attribute>"
      "<EnumAttribute><Name>Mode</Name><Mutable>true</Mutable><DefaultValue>a</DefaultValue>"
      "<EnumValues>a,b</EnumValues></EnumAttribute>",
      "<Mutable>true</Mutable>"));
  ASSERT_TRUE(configuration);
  auto block = std::dynamic_pointer_cast<MutableConfigBlock>(configuration->getConfigBlock("B"));
  ASSERT_TRUE(block);
  // Atomic because any of the threads may set it.
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Lookups here use a colon, while Mode uses a dot, and both forms are expected to find the
        // attribute.
        auto port = std::dynamic_pointer_cast<UInt32Attribute>(configuration->getAttribute("B:Port"));
        if (!port) failed = true;
        else port->setValue(static_cast<std::uint32_t>(i));
        auto mode = std::dynamic_pointer_cast<EnumAttribute>(configuration->getAttribute("B.Mode"));
        if (!mode) failed = true;
        else if (t % 2) mode->setValues(std::string(i % 2 ? "a" : "a;b"));
        else if (mode->getValues()->size() == 0) failed = true;
        // Each thread uses its own name, T0 to T3, so an add and remove never clashes with another
        // thread.
        const std::string name = "T" + std::to_string(t);
        auto extra = MutableStringAttribute::create(name, false);
        block->addMutableAttribute(*extra);
        block->getConfigAttribute(name);
        block->removeAttribute(name);
        // Every 20th round also clones, saves and lists the blocks while the other threads edit.
        if (i % 20 == 0) {
          configuration->clone();
          testing_support::savedConfiguration(configuration);
          configuration->getConfigBlocks();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(failed);
  // Each thread removed its extra attribute, so only Port and Mode are left.
  EXPECT_EQ(block->getConfigAttributes()->size(), 2u);
}

}  // namespace
}  // namespace vexaov
