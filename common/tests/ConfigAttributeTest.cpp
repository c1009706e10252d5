/*
 * Checks that configuration attributes survive reading and writing unchanged and behave as
 * described for each kind. A table of round-trip cases puts one attribute element in block B of
 * configuration Cfg, reads it, checks its class, value, bounds and flags, then saves the whole
 * configuration and compares the text. Further tests go through all thirteen kinds by factory,
 * visitor and cloning, and then check that copies stay independent, how enum text is split, what a
 * mutable block writes, and that setters ignore the read-only flag. The helpers for building and
 * saving documents come from ConfigTestSupport.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/ConfigAttributeLMX.h"
#include "common/ConfigBlockLMX.h"
#include "common/tests/ConfigTestSupport.h"

namespace vexaov {
namespace {

using testing_support::configurationFromText;
using testing_support::documentWithBlock;
using testing_support::savedConfiguration;

// dynamic_pointer_cast yields null when the attribute is not a T, so EXPECT_TRUE on the result
// checks the class, while checks that dereference it at once rely on the case being of that kind.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<ConfigAttribute>& attribute) {
  return std::dynamic_pointer_cast<T>(attribute);
}

// One row of the round-trip table: where the attribute sits, the text read and the text expected
// back, its expected class, and optional extra checks.
struct RoundTripCase {
  const char* label;
  const char* name;     // attribute name inside block B
  const char* element;  // the attribute element as read
  const char* written;  // the element as written back
  // True where the element carries Mutable true; the loop expects mutable attributes to have a
  // MutableConfigAttributeLMX class and the rest to have a ConfigAttributeLMX class.
  bool mutableClass;
  // May be nullptr when the text comparison is enough; the loop skips it then.
  std::function<void(const std::shared_ptr<ConfigAttribute>&)> check;
};

// Element -> attribute -> element for every kind: values, bounds and flags as read, and the children written back
// in the specified order with default bounds left out.
TEST(ConfigAttributeTest, ElementToAttributeToElement) {
  // Besides values, the cases pin down the written child order for each kind: the Float case
  // writes Mutable after DefaultValue, while Bool, Int32, UInt32, Path and Addr64 write it before.
  const std::vector<RoundTripCase> cases = {
      {"string read-only, ReadOnly false dropped", "S",
       "<StringAttribute><Name>S</Name><ReadOnly>false</ReadOnly><DefaultValue>a&amp;b</DefaultValue></StringAttribute>",
       "<StringAttribute><Name>S</Name><DefaultValue>a&amp;b</DefaultValue></StringAttribute>", false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // The escaped ampersand is stored unescaped, and both forms of getValue return the same
         // text here.
         EXPECT_EQ(as<StringAttribute>(a)->getValue(false), "a&b");
         EXPECT_EQ(as<StringAttribute>(a)->getValue(true), "a&b");
         // ReadOnly false reads as not read-only and, being the default, is left out when written.
         EXPECT_FALSE(a->getReadOnly());
         // The unique name joins the configuration, block and attribute names with dots: Cfg + B +
         // S gives Cfg.B.S.
         EXPECT_EQ(a->getUniqueName(), "Cfg.B.S");
       }},
      {"path mutable, children in any order", "P",
       "<PathAttribute><DefaultValue>/no/such/dir</DefaultValue><ReadOnly>true</ReadOnly><Mutable>true</Mutable>"
       "<Name>P</Name></PathAttribute>",
       "<PathAttribute><Name>P</Name><Mutable>true</Mutable><ReadOnly>true</ReadOnly>"
       "<DefaultValue>/no/such/dir</DefaultValue></PathAttribute>",
       true,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // The mutable path class also counts as a StringAttribute, and the children in mixed
         // order are written back as Name, Mutable, ReadOnly, DefaultValue.
         EXPECT_TRUE(as<MutablePathAttributeLMX>(a));
         EXPECT_TRUE(as<StringAttribute>(a));
         EXPECT_TRUE(a->getReadOnly());
       }},
      {"file with empty text", "F", "<FileAttribute><Name>F</Name><DefaultValue></DefaultValue></FileAttribute>",
       "<FileAttribute><Name>F</Name><DefaultValue></DefaultValue></FileAttribute>", false,
       [](const std::shared_ptr<ConfigAttribute>& a) { EXPECT_EQ(as<FileAttribute>(a)->getValue(false), ""); }},
      {"int32 without range", "I", "<Int32Attribute><Name>I</Name><DefaultValue>-5</DefaultValue></Int32Attribute>",
       "<Int32Attribute><Name>I</Name><DefaultValue>-5</DefaultValue></Int32Attribute>", false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         auto i = as<Int32AttributeLMX>(a);
         ASSERT_TRUE(i);
         EXPECT_EQ(i->getValue(), -5);
         // With no range element both bounds are the full int32 limits, so nothing about a range
         // is written back.
         EXPECT_EQ(i->getMin(), std::numeric_limits<std::int32_t>::min());
         EXPECT_EQ(i->getMax(), std::numeric_limits<std::int32_t>::max());
       }},
      {"int32 upper bound only", "I",
       "<Int32Attribute><Name>I</Name><DefaultValue>5</DefaultValue><Int32Range><MaxValue>100</MaxValue></Int32Range>"
       "</Int32Attribute>",
       "<Int32Attribute><Name>I</Name><DefaultValue>5</DefaultValue><Int32Range><MaxValue>100</MaxValue></Int32Range>"
       "</Int32Attribute>",
       false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // Giving only MaxValue leaves the lower bound at the type minimum, and only the given
         // bound is written back.
         EXPECT_EQ(as<Int32Attribute>(a)->getMin(), std::numeric_limits<std::int32_t>::min());
         EXPECT_EQ(as<Int32Attribute>(a)->getMax(), 100);
       }},
      {"int32 default lower bound left out, value outside range kept", "I",
       "<Int32Attribute><Name>I</Name><Int32Range><MinValue>-2147483648</MinValue><MaxValue>10</MaxValue></Int32Range>"
       "<DefaultValue>50</DefaultValue></Int32Attribute>",
       "<Int32Attribute><Name>I</Name><DefaultValue>50</DefaultValue><Int32Range><MaxValue>10</MaxValue></Int32Range>"
       "</Int32Attribute>",
       false, [](const std::shared_ptr<ConfigAttribute>& a) { EXPECT_EQ(as<Int32Attribute>(a)->getValue(), 50); }},
      {"int32 empty range disappears", "I",
       "<Int32Attribute><Name>I</Name><DefaultValue>1</DefaultValue><Int32Range/></Int32Attribute>",
       "<Int32Attribute><Name>I</Name><DefaultValue>1</DefaultValue></Int32Attribute>", false, nullptr},
      {"uint32 mutable with both bounds", "U",
       "<UInt32Attribute><Name>U</Name><Mutable>true</Mutable><DefaultValue>7</DefaultValue>"
       "<UInt32Range><MaxValue>9</MaxValue><MinValue>3</MinValue></UInt32Range></UInt32Attribute>",
       "<UInt32Attribute><Name>U</Name><Mutable>true</Mutable><DefaultValue>7</DefaultValue>"
       "<UInt32Range><MinValue>3</MinValue><MaxValue>9</MaxValue></UInt32Range></UInt32Attribute>",
       true, nullptr},
      {"int64 extremes", "L",
       "<Int64Attribute><Name>L</Name><DefaultValue>-9223372036854775808</DefaultValue></Int64Attribute>",
       "<Int64Attribute><Name>L</Name><DefaultValue>-9223372036854775808</DefaultValue></Int64Attribute>", false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // The int64 minimum is read and written back exactly, with no overflow in the parse.
         EXPECT_EQ(as<Int64Attribute>(a)->getValue(), std::numeric_limits<std::int64_t>::min());
       }},
      {"uint64 full maximum kept", "Q",
       "<UInt64Attribute><Name>Q</Name><DefaultValue>1</DefaultValue>"
       "<UInt64Range><MaxValue>18446744073709551615</MaxValue></UInt64Range></UInt64Attribute>",
       "<UInt64Attribute><Name>Q</Name><DefaultValue>1</DefaultValue>"
       "<UInt64Range><MaxValue>18446744073709551615</MaxValue></UInt64Range></UInt64Attribute>",
       false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // The full unsigned maximum is written back, whereas the following case shows that
         // 9223372036854775807 counts as the default upper bound and is dropped.
         EXPECT_EQ(as<UInt64Attribute>(a)->getMax(), 18446744073709551615ull);
       }},
      {"uint64 signed maximum is the default", "Q",
       "<UInt64Attribute><Name>Q</Name><DefaultValue>1</DefaultValue>"
       "<UInt64Range><MaxValue>9223372036854775807</MaxValue></UInt64Range></UInt64Attribute>",
       "<UInt64Attribute><Name>Q</Name><DefaultValue>1</DefaultValue></UInt64Attribute>", false, nullptr},
      {"addr32 lower-cased, no leading zeros", "A",
       "<Addr32Attribute><Name>A</Name><DefaultValue>0x0AB</DefaultValue></Addr32Attribute>",
       "<Addr32Attribute><Name>A</Name><DefaultValue>0xab</DefaultValue></Addr32Attribute>", false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // Hex text 0x0AB reads as 171 (10 x 16 + 11) and is written as 0xab, lower case with no
         // leading zeros; the next cases show an explicit 0x0 to 0xFFFFFFFF range dropped and a
         // value of 0xf kept below a lower bound of 0x10.
         EXPECT_EQ(as<Addr32Attribute>(a)->getValue(), 171u);
         // An Addr32 attribute is also a UInt32Attribute, and its default upper bound is the full
         // 32-bit maximum.
         EXPECT_EQ(as<UInt32Attribute>(a)->getMax(), 0xFFFFFFFFu);
       }},
      {"addr32 default bounds written as none", "A",
       "<Addr32Attribute><Name>A</Name><DefaultValue>0x0</DefaultValue>"
       "<Addr32Range><MinValue>0x0</MinValue><MaxValue>0xFFFFFFFF</MaxValue></Addr32Range></Addr32Attribute>",
       "<Addr32Attribute><Name>A</Name><DefaultValue>0x0</DefaultValue></Addr32Attribute>", false, nullptr},
      {"addr32 lower bound only", "A",
       "<Addr32Attribute><Name>A</Name><DefaultValue>0x00F</DefaultValue>"
       "<Addr32Range><MinValue>0x10</MinValue></Addr32Range></Addr32Attribute>",
       "<Addr32Attribute><Name>A</Name><DefaultValue>0xf</DefaultValue>"
       "<Addr32Range><MinValue>0x10</MinValue></Addr32Range></Addr32Attribute>",
       false, nullptr},
      {"addr64 beyond the default maximum", "W",
       "<Addr64Attribute><Name>W</Name><Mutable>true</Mutable><DefaultValue>0x1000</DefaultValue>"
       "<Addr64Range><MaxValue>0xFFFFFFFFFFFFFFFF</MaxValue></Addr64Range></Addr64Attribute>",
       "<Addr64Attribute><Name>W</Name><Mutable>true</Mutable><DefaultValue>0x1000</DefaultValue>"
       "<Addr64Range><MaxValue>0xffffffffffffffff</MaxValue></Addr64Range></Addr64Attribute>",
       true,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // Unlike UInt64, an all-ones upper bound here is written back, so the default Addr64
         // maximum is something else.
         EXPECT_EQ(as<Addr64Attribute>(a)->getMax(), 0xFFFFFFFFFFFFFFFFull);
         // 0x1000 reads as 4096 through the UInt64 interface.
         EXPECT_EQ(as<UInt64Attribute>(a)->getValue(), 4096u);
       }},
      {"float exclusive lower bound, fixed child order", "X",
       "<FloatAttribute><Name>X</Name><DefaultValue>2.5</DefaultValue><Mutable>true</Mutable>"
       "<FloatRange><MinFloatValue><MinValue>-1.5</MinValue><MinInclusive>false</MinInclusive></MinFloatValue>"
       "</FloatRange></FloatAttribute>",
       "<FloatAttribute><Name>X</Name><DefaultValue>2.5</DefaultValue><Mutable>true</Mutable>"
       "<FloatRange><MinFloatValue><MinValue>-1.5</MinValue><MinInclusive>false</MinInclusive></MinFloatValue>"
       "</FloatRange></FloatAttribute>",
       true,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         auto f = as<FloatAttribute>(a);
         // Only the lower bound is given and it is exclusive; the upper bound stays at FLT_MAX and
         // counts as inclusive.
         EXPECT_EQ(f->getMin(), -1.5f);
         EXPECT_FALSE(f->inclusiveMin());
         EXPECT_EQ(f->getMax(), FLT_MAX);
         EXPECT_TRUE(f->inclusiveMax());
       }},
      {"float inclusive flag of a default bound is lost", "X",
       "<FloatAttribute><Name>X</Name><DefaultValue>0</DefaultValue><ReadOnly>true</ReadOnly>"
       "<FloatRange><MaxFloatValue><MaxValue>3.4028234664e+38</MaxValue><MaxInclusive>false</MaxInclusive>"
       "</MaxFloatValue></FloatRange></FloatAttribute>",
       "<FloatAttribute><Name>X</Name><DefaultValue>0</DefaultValue><ReadOnly>true</ReadOnly></FloatAttribute>", false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // The case label treats the given maximum as the default bound, so the range disappears
         // on write, yet inclusiveMax still reads false in memory.
         EXPECT_FALSE(as<FloatAttribute>(a)->inclusiveMax());
         // The default lower bound is FLT_MIN, the smallest positive normal float, not the most
         // negative value.
         EXPECT_EQ(as<FloatAttribute>(a)->getMin(), FLT_MIN);
       }},
      {"double upper bound without flag", "D",
       "<DoubleAttribute><Name>D</Name><DefaultValue>0.25</DefaultValue>"
       "<DoubleRange><MaxDoubleValue><MaxValue>10</MaxValue></MaxDoubleValue></DoubleRange></DoubleAttribute>",
       "<DoubleAttribute><Name>D</Name><DefaultValue>0.25</DefaultValue>"
       "<DoubleRange><MaxDoubleValue><MaxValue>10</MaxValue></MaxDoubleValue></DoubleRange></DoubleAttribute>",
       false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         EXPECT_EQ(as<DoubleAttribute>(a)->getMax(), 10.0);
         // A bound written without its inclusive flag reads as inclusive, and the default lower
         // bound is DBL_MIN.
         EXPECT_TRUE(as<DoubleAttribute>(a)->inclusiveMax());
         EXPECT_EQ(as<DoubleAttribute>(a)->getMin(), DBL_MIN);
       }},
      {"bool with empty description", "T",
       "<BoolAttribute><Name>T</Name><DefaultValue>1</DefaultValue><Mutable>true</Mutable>"
       "<ValueDescription></ValueDescription></BoolAttribute>",
       "<BoolAttribute><Name>T</Name><Mutable>true</Mutable><DefaultValue>true</DefaultValue></BoolAttribute>", true,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // DefaultValue 1 reads as true and is written as true; the empty description is dropped
         // on write.
         EXPECT_TRUE(as<BoolAttribute>(a)->getValue());
         EXPECT_EQ(as<BoolAttribute>(a)->getValueDescription(), "");
       }},
      {"bool with description", "T",
       "<BoolAttribute><Name>T</Name><ValueDescription>on</ValueDescription><DefaultValue>false</DefaultValue>"
       "</BoolAttribute>",
       "<BoolAttribute><Name>T</Name><DefaultValue>false</DefaultValue><ValueDescription>on</ValueDescription>"
       "</BoolAttribute>",
       false, nullptr},
      {"enum values split at three separators, joined by commas", "E",
       "<EnumAttribute><Name>E</Name><DefaultValue> a ;b:c,d </DefaultValue><EnumValues>a,b,c,d,e</EnumValues>"
       "</EnumAttribute>",
       "<EnumAttribute><Name>E</Name><DefaultValue>a,b,c,d</DefaultValue><EnumValues>a,b,c,d,e</EnumValues>"
       "<AllowMultiple>true</AllowMultiple></EnumAttribute>",
       false,
       [](const std::shared_ptr<ConfigAttribute>& a) {
         // The default text splits at semicolon, colon and comma with spaces trimmed, giving four
         // values that are written back joined by commas; an absent AllowMultiple reads as true
         // and is then written out explicitly.
         EXPECT_EQ(as<EnumAttribute>(a)->getValues()->size(), 4u);
         EXPECT_TRUE(as<EnumAttribute>(a)->allowMultiple());
       }},
      {"enum explicit single choice", "E",
       "<EnumAttribute><Name>E</Name><AllowMultiple>false</AllowMultiple><DefaultValue>x;y</DefaultValue>"
       "<EnumValues>x</EnumValues></EnumAttribute>",
       "<EnumAttribute><Name>E</Name><DefaultValue>x,y</DefaultValue><EnumValues>x</EnumValues></EnumAttribute>", false,
       [](const std::shared_ptr<ConfigAttribute>& a) { EXPECT_FALSE(as<EnumAttribute>(a)->allowMultiple()); }},
  };
  // Saving puts out no whitespace, so the expected text is exactly this prefix, the written
  // element and the suffix.
  const std::string prefix =
      "<Configuration><Name>Cfg</Name><Version>1.0</Version><ConfigBlock><Name>B</Name>";
  const std::string suffix = "</ConfigBlock></Configuration>";
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.label);
    // documentWithBlock places the element inside block B of configuration Cfg, matching the
    // prefix and suffix above.
    auto configuration = configurationFromText(documentWithBlock(c.element));
    ASSERT_TRUE(configuration);
    // Attributes are looked up by block name and attribute name joined with a dot.
    auto attribute = configuration->getAttribute(std::string("B.") + c.name);
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->getName(), c.name);
    // Taken together, the three class checks require each attribute to be exactly one of the
    // read-only or the mutable LMX kind.
    EXPECT_EQ(dynamic_cast<MutableConfigAttribute*>(attribute.get()) != nullptr, c.mutableClass);
    EXPECT_EQ(dynamic_cast<MutableConfigAttributeLMX*>(attribute.get()) != nullptr, c.mutableClass);
    EXPECT_EQ(dynamic_cast<ConfigAttributeLMX*>(attribute.get()) != nullptr, !c.mutableClass);
    if (c.check) c.check(attribute);
    // The whole configuration is saved, so any change to how another part is written would also
    // fail every case.
    EXPECT_EQ(savedConfiguration(configuration), prefix + c.written + suffix);
  }
}

// Records which visit overload an attribute calls.
class KindRecorder : public ConfigAttributeVisitor {
 public:
  // -1 means no visit overload was called; each number is a kind's index in the vector of the next
  // test, with Bool at 11.
  int kind = -1;
  void visit(StringAttribute&) override { kind = 0; }
  void visit(PathAttribute&) override { kind = 1; }
  void visit(FileAttribute&) override { kind = 2; }
  void visit(Int32Attribute&) override { kind = 3; }
  void visit(UInt32Attribute&) override { kind = 4; }
  void visit(Int64Attribute&) override { kind = 5; }
  void visit(UInt64Attribute&) override { kind = 6; }
  void visit(Addr32Attribute&) override { kind = 7; }
  void visit(Addr64Attribute&) override { kind = 8; }
  void visit(FloatAttribute&) override { kind = 9; }
  void visit(DoubleAttribute&) override { kind = 10; }
  void visit(BoolAttribute&) override { kind = 11; }
  void visit(EnumAttribute&) override { kind = 12; }
};

// Holds one factory-made attribute and two class tests, so attributes of different kinds can sit
// in one vector.
struct KindCase {
  std::shared_ptr<MutableConfigAttribute> made;
  std::function<bool(const ConfigAttribute&)> isReadOnlyClass;
  std::function<bool(const ConfigAttribute&)> isMutableClass;
};

// Turns the pair of classes into dynamic_cast predicates, so the loop below can check classes
// without templates.
template <class ReadOnly, class Mutable>
KindCase kindCase(std::shared_ptr<MutableConfigAttribute> made) {
  return {made, [](const ConfigAttribute& a) { return dynamic_cast<const ReadOnly*>(&a) != nullptr; },
          [](const ConfigAttribute& a) { return dynamic_cast<const Mutable*>(&a) != nullptr; }};
}

// For every kind: the factory by name, the visit overload, clone keeping the class and the clone visitor giving
// the read-only class with equal fields.
TEST(ConfigAttributeTest, FactoriesVisitsAndCopiesOfEveryKind) {
  // The order of the cases has to match the numbering in KindRecorder, since the loop compares the
  // index with the recorded kind.
  const std::vector<KindCase> cases = {
      kindCase<StringAttributeLMX, MutableStringAttributeLMX>(MutableStringAttribute::create("K", true)),
      kindCase<PathAttributeLMX, MutablePathAttributeLMX>(MutablePathAttribute::create("K", true)),
      kindCase<FileAttributeLMX, MutableFileAttributeLMX>(MutableFileAttribute::create("K", true)),
      kindCase<Int32AttributeLMX, MutableInt32AttributeLMX>(MutableInt32Attribute::create("K", true)),
      kindCase<UInt32AttributeLMX, MutableUInt32AttributeLMX>(MutableUInt32Attribute::create("K", true)),
      kindCase<Int64AttributeLMX, MutableInt64AttributeLMX>(MutableInt64Attribute::create("K", true)),
      kindCase<UInt64AttributeLMX, MutableUInt64AttributeLMX>(MutableUInt64Attribute::create("K", true)),
      kindCase<Addr32AttributeLMX, MutableAddr32AttributeLMX>(MutableAddr32Attribute::create("K", true)),
      kindCase<Addr64AttributeLMX, MutableAddr64AttributeLMX>(MutableAddr64Attribute::create("K", true)),
      kindCase<FloatAttributeLMX, MutableFloatAttributeLMX>(MutableFloatAttribute::create("K", true)),
      kindCase<DoubleAttributeLMX, MutableDoubleAttributeLMX>(MutableDoubleAttribute::create("K", true)),
      kindCase<BoolAttributeLMX, MutableBoolAttributeLMX>(MutableBoolAttribute::create("K", true)),
      kindCase<EnumAttributeLMX, MutableEnumAttributeLMX>(MutableEnumAttribute::create("K", true)),
  };
  for (std::size_t kind = 0; kind < cases.size(); ++kind) {
    SCOPED_TRACE(kind);
    const KindCase& c = cases[kind];
    ASSERT_TRUE(c.made);
    EXPECT_EQ(c.made->getName(), "K");
    // The second argument to create was true, and the read-only flag reads back as true.
    EXPECT_TRUE(c.made->getReadOnly());
    // Only Bool starts with its name as unique name.
    EXPECT_EQ(c.made->getUniqueName(), kind == 11 ? "K" : "");
    // Each factory returns the mutable LMX class of its kind.
    EXPECT_TRUE(c.isMutableClass(*c.made));

    KindRecorder recorder;
    c.made->accept(recorder);
    EXPECT_EQ(recorder.kind, static_cast<int>(kind));

    // clone keeps the mutable class and returns a new object, not the same pointer.
    auto copy = c.made->clone();
    EXPECT_TRUE(c.isMutableClass(*copy));
    EXPECT_NE(copy.get(), c.made.get());

    CloneConfigAttributeVisitor cloner;
    // The visitor is run through a const reference, and its result is expected to be the read-only
    // LMX class, with name, flag and unique name copied.
    static_cast<const ConfigAttribute&>(*c.made).accept(cloner);
    ASSERT_TRUE(cloner.result());
    EXPECT_TRUE(c.isReadOnlyClass(*cloner.result()));
    EXPECT_FALSE(c.isMutableClass(*cloner.result()));
    EXPECT_EQ(cloner.result()->getName(), "K");
    EXPECT_TRUE(cloner.result()->getReadOnly());
    EXPECT_EQ(cloner.result()->getUniqueName(), c.made->getUniqueName());
  }
}

// Copies taken through either clone path keep the values they had when copied, and later edits to
// the source do not reach them.
TEST(ConfigAttributeTest, CopiesKeepValuesAndBoundsApartFromTheSource) {
  auto source = MutableInt32AttributeLMX::create("Depth", false);
  source->setValue(5);
  // No check against the value or the other bound: min 10 and max 2 are both kept as given.
  source->setMin(10);  // above the value and later above the maximum: stored as given
  source->setMax(2);
  source->setUniqueName("Cfg.Trace.Depth");
  auto readOnly = Int32AttributeLMX::clone(*source);
  auto mutableCopy = std::dynamic_pointer_cast<MutableInt32AttributeLMX>(source->clone());
  ASSERT_TRUE(mutableCopy);
  // Changing the source after copying must leave both copies at 5.
  source->setValue(6);
  for (const std::shared_ptr<Int32Attribute>& copy :
       std::vector<std::shared_ptr<Int32Attribute>>{readOnly, mutableCopy}) {
    EXPECT_EQ(copy->getValue(), 5);
    EXPECT_EQ(copy->getMin(), 10);
    EXPECT_EQ(copy->getMax(), 2);
    EXPECT_EQ(copy->getUniqueName(), "Cfg.Trace.Depth");
  }

  auto choice = MutableEnumAttribute::create("Mode", false);
  choice->setAvailableValues("a,b");
  choice->setValues("a");
  // The enum copy keeps the chosen value a after the source switches to b.
  auto choiceCopy = EnumAttributeLMX::clone(*choice);
  choice->setValues("b");
  EXPECT_EQ((*choiceCopy->getValues())[0], "a");
  // getValues hands out a separate list: pushing c onto it leaves the attribute with one value.
  auto returned = choice->getValues();
  returned->push_back("c");
  EXPECT_EQ(choice->getValues()->size(), 1u);
}

// Enum text splits at semicolon, colon and comma, and each item is trimmed of spaces, tabs and
// line ends; empty items are kept, an empty text gives one empty item, and case is kept with no
// merging of duplicates.
TEST(ConfigAttributeTest, EnumTextsSplitAndTrim) {
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"a;b:c,d", {"a", "b", "c", "d"}},
      {" w , x", {"w", "x"}},
      {"\tone item\r\n", {"one item"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {",a", {"", "a"}},
      {"", {""}},
      {"Up,up", {"Up", "up"}},
  };
  auto attribute = MutableEnumAttribute::create("E", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    attribute->setValues(std::string(c.text));
    EXPECT_EQ(attribute->getValues()->snapshot(), c.items);
    attribute->setAvailableValues(std::string(c.text));
    EXPECT_EQ(attribute->getAvailableValues()->snapshot(), c.items);
    // Setting the available values also empties the chosen values, even when the chosen values are
    // among them.
    EXPECT_EQ(attribute->getValues()->size(), 0u);  // available values empty the choice
  }
}

// populate writes Mutable true for the block and for each attribute added with
// addMutableAttribute; X, added with addAttribute, gets no Mutable. Defaults are written too:
// empty enum text, false with description enabled for Bool, and 0 for Float; the 7 set before
// adding is kept.
TEST(ConfigAttributeTest, MutableAttributesMadeByNameAreWrittenWithTheirDefaults) {
  auto block = MutableConfigBlock::create("B");
  block->addMutableAttribute(*MutableEnumAttribute::create("E", false));
  block->addMutableAttribute(*MutableBoolAttribute::create("T", false));
  auto depth = MutableInt32Attribute::create("I", false);
  depth->setValue(7);
  block->addMutableAttribute(*depth);
  block->addAttribute(*MutableFloatAttribute::create("X", false));
  c_ConfigBlock element;
  std::dynamic_pointer_cast<MutableConfigBlockLMX>(block)->populate(element);
  EXPECT_EQ(testing_support::compact(element, "ConfigBlock"),
            "<ConfigBlock><Name>B</Name><Mutable>true</Mutable>"
            "<EnumAttribute><Name>E</Name><Mutable>true</Mutable><DefaultValue></DefaultValue>"
            "<EnumValues></EnumValues></EnumAttribute>"
            "<BoolAttribute><Name>T</Name><Mutable>true</Mutable><DefaultValue>false</DefaultValue>"
            "<ValueDescription>enabled</ValueDescription></BoolAttribute>"
            "<Int32Attribute><Name>I</Name><Mutable>true</Mutable><DefaultValue>7</DefaultValue></Int32Attribute>"
            "<FloatAttribute><Name>X</Name><DefaultValue>0</DefaultValue></FloatAttribute>"
            "</ConfigBlock>");
}

// Neither the read-only flag nor the lack of a shared pointer owner stops a setter.
TEST(ConfigAttributeTest, SettersIgnoreTheReadOnlyFlagAndNeedNoOwner) {
  MutableStringAttributeLMX unowned("S", true);
  unowned.setValue("changed");  // not held by a shared pointer: still set, nothing thrown
  EXPECT_EQ(unowned.getValue(false), "changed");
  MutableEnumAttributeLMX unownedChoice("E", true);
  unownedChoice.setValues(std::string("a;b"));
  EXPECT_EQ(unownedChoice.getValues()->size(), 2u);

  auto flagged = MutableBoolAttribute::create("T", true);
  flagged->setValue(true);
  EXPECT_TRUE(flagged->getValue());
  // setReadOnly changes the flag directly, with no other effect shown.
  flagged->setReadOnly(false);
  EXPECT_FALSE(flagged->getReadOnly());
}

}  // namespace
}  // namespace vexaov
