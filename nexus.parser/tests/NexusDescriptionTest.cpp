// Reading the message description and building the field-format table from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "analysisdata/FixedBitset.h"
#include "nexus.parser/NexusFieldFormat.h"
#include "nexus.parser/NexusDescriptionXml.h"
#include "nexus.parser/NexusParser.h"
#include "nexus.parser/tests/NTraceDump.h"
#include "testing/TestRequirements.h"

namespace {

using nexus_field_spec::c_NexusSources;

// Elements go in the order Name, Size, FixedLength, PacketBoundary, then any rules text. Size and
// the flags are passed as text so that malformed values can be tested.
std::string field(const std::string& name, const std::string& size, const std::string& fixed = "false",
                  const std::string& boundary = "false", const std::string& rules = "") {
  return "<FieldSpecs><Name>" + name + "</Name><Size>" + size + "</Size><FixedLength>" + fixed +
         "</FixedLength><PacketBoundary>" + boundary + "</PacketBoundary>" + rules + "</FieldSpecs>";
}

std::string message(const std::string& tcode, const std::string& fields, const std::string& name = "Msg") {
  return "<NexusMessage><MessageName>" + name + "</MessageName><TCODE>" + tcode + "</TCODE>" + fields +
         "</NexusMessage>";
}

// afterId sits between SourceId and the messages, which lets a case change the order of SourceName
// and SourceMask.
std::string source(const std::string& id, const std::string& messages, const std::string& afterId = "<SourceName>S</SourceName>") {
  return "<NexusSource><SourceId>" + id + "</SourceId>" + afterId + messages + "</NexusSource>";
}

std::string document(const std::string& sources) {
  return "<?xml version=\"1.0\"?><NexusSources><Version>1</Version>" + sources + "</NexusSources>";
}

// Unmarshals from an in-memory buffer of the given length and returns the lmx code of the first
// problem, 0 on success.
lmx::elmx_error readText(const std::string& text, c_NexusSources& doc) { return doc.unmarshal(text.data(), text.size()); }

struct CodeCase {
  const char* label;
  std::string text;
  lmx::elmx_error code;
};

class DescriptionCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(DescriptionCodeTest, FirstErrorCode) {
  c_NexusSources doc;
  // Only the first code reported is compared.
  EXPECT_EQ(readText(GetParam().text, doc), GetParam().code);
}

// A message holding just this 6-bit TCODE field reads with code 0 in the minimal case.
const std::string kOneField = field("TCODE", "6");

// The cases mark value limits. TCODE 200 reads but 256 does not. Size 4294967295 reads but
// 4294967296 does not. FixedLength "1" reads but "yes" does not. A ConditionalSize reads only with
// no attribute or a condition attribute.
INSTANTIATE_TEST_SUITE_P(
    Codes, DescriptionCodeTest,
    ::testing::Values(
        CodeCase{"minimal", document(source("0", message("3", kOneField))), 0},
        CodeCase{"withMask", document(source("1", message("3", kOneField), "<SourceName>S</SourceName><SourceMask>3</SourceMask>")), 0},
        CodeCase{"wrongRoot", "<NexusSource></NexusSource>", 16},
        CodeCase{"maskBeforeName", document(source("1", message("3", kOneField), "<SourceMask>3</SourceMask><SourceName>S</SourceName>")), 21},
        CodeCase{"messageWithoutFields", document(source("0", message("3", ""))), 21},
        CodeCase{"sourceWithoutMessages", document(source("0", "")), 21},
        CodeCase{"noSource", document(""), 21},
        CodeCase{"sizeNotANumber", document(source("0", message("3", field("A", "12a")))), 35},
        CodeCase{"fixedLengthYes", document(source("0", message("3", field("A", "6", "yes")))), 35},
        CodeCase{"fixedLengthOne", document(source("0", message("3", field("A", "6", "1")))), 0},
        CodeCase{"tcode256", document(source("0", message("256", kOneField))), 36},
        CodeCase{"tcode200", document(source("0", message("200", kOneField))), 0},
        CodeCase{"sizeAllOnes", document(source("0", message("3", field("A", "4294967295")))), 0},
        CodeCase{"sizeAboveUInt32", document(source("0", message("3", field("A", "4294967296")))), 36},
        CodeCase{"sizeMinusOne", document(source("0", message("3", field("A", "-1")))), 37},
        CodeCase{"ruleWithCondition",
                 document(source("0", message("3", field("A", "6", "false", "false",
                                                         "<ConditionalSize condition=\"x\"><FieldIndex>0</FieldIndex>"
                                                         "<FieldValueEquals>1</FieldValueEquals><Size>2</Size>"
                                                         "</ConditionalSize>")))),
                 0},
        CodeCase{"ruleOtherAttribute",
                 document(source("0", message("3", field("A", "6", "false", "false",
                                                         "<ConditionalSize other=\"x\"><FieldIndex>0</FieldIndex>"
                                                         "<FieldValueEquals>1</FieldValueEquals><Size>2</Size>"
                                                         "</ConditionalSize>")))),
                 39},
        CodeCase{"ruleWithoutSize",
                 document(source("0", message("3", field("A", "6", "false", "false",
                                                         "<ConditionalSize><FieldIndex>0</FieldIndex>"
                                                         "<FieldValueEquals>1</FieldValueEquals></ConditionalSize>")))),
                 21},
        CodeCase{"truncated", "<NexusSources><Version>1</Version>", 34},
        CodeCase{"mismatchedTag", "<NexusSources><Version>1</Versio></NexusSources>", 23}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.label; });

TEST(DescriptionFileTest, MissingFileIsCodeOneAndAnEmptyTable) {
  c_NexusSources doc;
  // Given a path instead of a buffer, unmarshal reads a file. A missing one gives 1.
  EXPECT_EQ(doc.unmarshal("/nonexistent/nexus.xml"), 1);
  // Building a parser from a missing file does not throw. The parser keeps the same status and an
  // empty source table.
  vexaov::NexusParser parser("/nonexistent/nexus.xml");
  EXPECT_EQ(parser.descriptionStatus(), 1);
  EXPECT_TRUE(parser.sourceTable().empty());
}

TEST(DescriptionFileTest, NTraceDescriptionReads) {
  c_NexusSources doc;
  ASSERT_EQ(doc.unmarshal(nexus_test::ntraceDescription().c_str()), 0);
  ASSERT_EQ(doc.size_NexusSource(), 1u);
  // 4294967295 is the largest value a 32-bit SourceId can hold.
  EXPECT_EQ(doc.get_NexusSource(0).get_SourceId(), 4294967295u);
  EXPECT_FALSE(doc.get_NexusSource(0).isset_SourceMask());
  EXPECT_EQ(doc.get_NexusSource(0).size_NexusMessage(), 12u);
}

// An independent XML reader accepts the test description too.
TEST(DescriptionFileTest, XmllintAcceptsTheNTraceDescription) {
  KT9_REQUIRE_COMMANDS("libxml2-utils", "xmllint");
  // std::system returns 0 when xmllint exits cleanly. --noout only suppresses printing the
  // document, and the single quotes keep spaces in the path intact for the shell.
  EXPECT_EQ(std::system(("xmllint --noout '" + nexus_test::ntraceDescription() + "'").c_str()), 0);
}

// Name and MessageName text keep surrounding spaces, while SourceId, TCODE and FixedLength are
// trimmed: " 5 " reads as 5 and " true " as true.
TEST(DescriptionFileTest, TextKeepsWhiteSpaceAndNumbersAreTrimmed) {
  c_NexusSources doc;
  const std::string text = document(source(" 5 ", message(" 3 ", field(" A ", " 6 ", " true "), " Name ")));
  ASSERT_EQ(readText(text, doc), 0);
  const auto& msg = doc.get_NexusSource(0).get_NexusMessage(0);
  EXPECT_EQ(doc.get_NexusSource(0).get_SourceId(), 5u);
  EXPECT_EQ(msg.get_MessageName(), " Name ");
  EXPECT_EQ(msg.get_TCODE(), 3);
  EXPECT_EQ(msg.get_FieldSpecs(0).get_Name(), " A ");
  EXPECT_TRUE(msg.get_FieldSpecs(0).get_FixedLength());
}

// Source 2 is listed twice. The table keeps only the second listing, so TCODE 3 vanishes. A
// repeated TCODE 4 keeps its later entry "New", and TCODE 70 is dropped while 63 stays, which
// leaves two entries.
TEST(SourceTableTest, LaterListingsReplaceEarlierOnesAndHighTCodesAreDropped) {
  c_NexusSources doc;
  const std::string text =
      document(source("2", message("3", kOneField, "First")) +
               source("2", message("4", kOneField, "Old") + message("4", kOneField, "New") + message("70", kOneField) +
                               message("63", kOneField, "Top")));
  ASSERT_EQ(readText(text, doc), 0);
  const Nexus::SourceTable table = Nexus::buildSourceTable(doc);
  ASSERT_EQ(table.size(), 1u);
  const Nexus::TCodeTable& tcodes = *table.at(2);
  EXPECT_EQ(tcodes.count(3), 0u);
  EXPECT_EQ(tcodes.at(4).name, "New");
  EXPECT_EQ(tcodes.count(70), 0u);
  EXPECT_EQ(tcodes.at(63).name, "Top");
  EXPECT_EQ(tcodes.size(), 2u);
}

// Builds one ConditionalSize rule with optional child rules, mirroring a nested XML element.
Nexus::ConditionalSize rule(std::uint32_t index, std::uint32_t equals, std::uint32_t size,
                            std::vector<Nexus::ConditionalSize> nested = {}) {
  Nexus::ConditionalSize r;
  r.FieldIndex = index;
  r.FieldValueEquals = equals;
  r.Size = size;
  r.nested = std::move(nested);
  return r;
}

// A parsed message whose fields 0, 1 and 2 hold 1, 3 and 7.
vexaov::NexusMessage threeFields() {
  return vexaov::NexusMessage("M", {"TCODE", "A", "B"},
                              {vexaov::FixedBitset(6, 1), vexaov::FixedBitset(6, 3), vexaov::FixedBitset(6, 7)});
}

struct SizeCase {
  const char* label;
  std::vector<Nexus::ConditionalSize> rules;
  std::uint32_t expected;
};

class ConditionalSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ConditionalSizeTest, SizeForTheFieldsSoFar) {
  // The spec's default size is 8. Passing null as the message always yields that default, whatever
  // the rules.
  const Nexus::XmlFieldSpec spec(false, false, 8, "F", GetParam().rules);
  const vexaov::NexusMessage message = threeFields();
  EXPECT_EQ(spec.getSize(&message), GetParam().expected);
  EXPECT_EQ(spec.getSize(nullptr), 8u);
}

// Traces: in lastMatchWins, field 1 is 3, giving 16, and then field 2 is 7, giving 24. In
// thirdLevelUnderMismatchedSecond, rule (1,3) gives 16 and its child (2,6) fails, yet the
// grandchild (0,1) still matches and gives 40. A failing top rule, or a child whose index is past
// the fields, blocks everything beneath it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConditionalSizeTest,
    ::testing::Values(
        SizeCase{"noRule", {}, 8},
        SizeCase{"matching", {rule(1, 3, 16)}, 16},
        SizeCase{"notMatching", {rule(1, 4, 16)}, 8},
        SizeCase{"indexBeyondFields", {rule(5, 0, 16)}, 8},
        SizeCase{"lastMatchWins", {rule(1, 3, 16), rule(2, 7, 24)}, 24},
        SizeCase{"laterMismatchKeepsEarlier", {rule(1, 3, 16), rule(2, 6, 24)}, 16},
        SizeCase{"nestedRefines", {rule(1, 3, 16, {rule(2, 7, 32)})}, 32},
        SizeCase{"nestedIgnoredUnderMismatch", {rule(1, 4, 16, {rule(2, 7, 32)})}, 8},
        SizeCase{"nestedMismatchKeepsParent", {rule(1, 3, 16, {rule(2, 6, 32)})}, 16},
        SizeCase{"thirdLevelUnderMismatchedSecond", {rule(1, 3, 16, {rule(2, 6, 32, {rule(0, 1, 40)})})}, 40},
        SizeCase{"thirdLevelUnderMismatchedTop", {rule(1, 4, 16, {rule(2, 7, 32, {rule(0, 1, 40)})})}, 8},
        SizeCase{"nestedBeyondFieldsSkipsItsChildren", {rule(1, 3, 16, {rule(9, 0, 32, {rule(0, 1, 40)})})}, 16}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.label; });

// Field 1 holds 2^40, which the rule's comparison cannot take, so getSize throws
// std::overflow_error instead of reporting a mismatch.
TEST(ConditionalSizeTest, RuleOnAFieldWithBit40Throws) {
  const Nexus::XmlFieldSpec spec(false, false, 8, "F", {rule(1, 0, 16)});
  const vexaov::NexusMessage message("M", {"TCODE", "WIDE"},
                                     {vexaov::FixedBitset(6, 1), vexaov::FixedBitset(48, std::uint64_t(1) << 40)});
  EXPECT_THROW(spec.getSize(&message), std::overflow_error);
}

TEST(SourceTableTest, NestedRulesAreCopiedFromTheDocument) {
  c_NexusSources doc;
  const std::string rules =
      "<ConditionalSize><FieldIndex>1</FieldIndex><FieldValueEquals>3</FieldValueEquals><Size>16</Size>"
      "<ConditionalSize><FieldIndex>2</FieldIndex><FieldValueEquals>7</FieldValueEquals><Size>32</Size>"
      "</ConditionalSize></ConditionalSize>";
  // The inner ConditionalSize is nested inside the outer one in the XML, and PacketBoundary is
  // "true".
  ASSERT_EQ(readText(document(source("0", message("3", field("F", "8", "false", "true", rules)))), doc), 0);
  const Nexus::SourceTable table = Nexus::buildSourceTable(doc);
  const Nexus::FieldSpec& spec = *table.at(0)->at(3).fields.at(0);
  const vexaov::NexusMessage message = threeFields();
  // 32 shows that buildSourceTable kept the nesting: the outer rule matches (field 1 is 3) and the
  // inner one too (field 2 is 7).
  EXPECT_EQ(spec.getSize(&message), 32u);
  EXPECT_TRUE(spec.isPacketBoundary(0));
  EXPECT_FALSE(spec.isFixedLength());
}

}  // namespace
