// Reading the NoC description: one document per outcome code.
#include <gtest/gtest.h>

#include "noc.decoder/NoCFieldsSpec.h"
#include "noc.decoder/tests/NoCTestSupport.h"

namespace NOC {
namespace testing {
namespace {

// Checks the outcome code that c_NoC reports for descriptions given in memory or as files, and the
// tree it builds from them. outcomeOf hands a string's bytes and length to the in-memory
// constructor and returns the code it leaves in its out-parameter. The code starts at -1, so a
// constructor that never set it could not pass as an accepted document. The tests also cover each
// aperture attribute, syntax errors, unreadable paths, the tree's accessors, copies and the width
// limit.
int outcomeOf(const std::string& xml) {
  int outcome = -1;
  c_NoC root(xml.data(), xml.size(), outcome);
  return outcome;
}

// A document whose only field carries `attributes`.
std::string withField(const std::string& attributes) {
  // The field sits under observers, debugOutput and tracePacket, each given the attributes it
  // requires with empty values, so the outcome depends on the field's own attributes.
  return "<NoC><observers type=\"\"><debugOutput name=\"o\" type=\"\"><tracePacket wHeader=\"\"><field " + attributes +
         "/></tracePacket></debugOutput></observers></NoC>";
}

// The attributes an aperture must carry; apertureWithout sets each of them to "1" except the one
// it is told to leave out.
const char* const kApertureAttributes[] = {"initLocalAddress", "initMappingName", "initSecurityLabel",
                                           "routeId_initFlow", "routeId_rangeNb",  "routeId_targFlow",
                                           "targLocalAddress", "targMappingName", "targSecurityLabel"};

// A name that is not in the list, such as the empty string, leaves nothing out and gives a
// complete aperture.
std::string apertureWithout(const std::string& missing) {
  std::string attributes;
  for (const char* name : kApertureAttributes)
    if (missing != name) attributes += std::string(" ") + name + "=\"1\"";
  return "<NoC><observers type=\"\"><routeId wRouteId=\"\"><apertures><aperture" + attributes +
         "/></apertures></routeId></observers></NoC>";
}

// Each row pairs a document with the code the reader must give, 0 meaning accepted. Root and child
// names are compared exactly and without any namespace, blanks around a width's digits are
// accepted, and any other width text gives 35.
TEST(DescriptionReaderTest, OutcomeCodes) {
  const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"a b\"";
  const struct {
    const char* what;
    std::string xml;
    int outcome;
  } table[] = {
      {"the full test description", descriptionXml(), 0},
      {"an empty root", "<NoC/>", 0},
      {"width with blanks around its digits", withField("name=\"a\" start=\"\" stop=\"\" width=\" 12 \""), 0},
      {"field without value", withField("name=\"a\" start=\"\" stop=\"\" width=\"1\""), 0},
      {"schema-instance attributes anywhere", "<NoC" + xsi + "><observers type=\"\" xsi:type=\"x\"/></NoC>", 0},
      {"root element of another name", "<Noc/>", 16},
      {"root in a default namespace", "<NoC xmlns=\"urn:noc\"/>", 16},
      {"root with a prefix", "<n:NoC xmlns:n=\"urn:noc\"/>", 16},
      {"attribute given twice", "<NoC><observers type=\"a\" type=\"b\"/></NoC>", 3},
      {"statPacket before tracePacket",
       "<NoC><observers type=\"\"><debugOutput name=\"\" type=\"\"><statPacket wHeader=\"\"/>"
       "<tracePacket wHeader=\"\"/></debugOutput></observers></NoC>",
       10},
      {"debugOutput before routeId",
       "<NoC><observers type=\"\"><debugOutput name=\"\" type=\"\"/><routeId wRouteId=\"\"/></observers></NoC>", 10},
      {"unknown element", "<NoC><observer type=\"\"/></NoC>", 10},
      {"element of the right name in a namespace", "<NoC><observers xmlns=\"urn:x\" type=\"\"/></NoC>", 10},
      {"text between elements", "<NoC>text<observers type=\"\"/></NoC>", 10},
      {"field without start", withField("name=\"a\" stop=\"\" width=\"1\""), 25},
      {"observers without type", "<NoC><observers/></NoC>", 25},
      {"undefined entity in a value", "<NoC><observers type=\"&nothing;\"/></NoC>", 28},
      {"width with a sign", withField("name=\"a\" start=\"\" stop=\"\" width=\"+12\""), 35},
      {"width in hexadecimal", withField("name=\"a\" start=\"\" stop=\"\" width=\"0x1\""), 35},
      {"width with a decimal point", withField("name=\"a\" start=\"\" stop=\"\" width=\"1.5\""), 35},
      {"width without digits", withField("name=\"a\" start=\"\" stop=\"\" width=\"  \""), 35},
      {"width of two numbers", withField("name=\"a\" start=\"\" stop=\"\" width=\"1 2\""), 35},
      {"attribute the element does not have", "<NoC><observers type=\"\" id=\"1\"/></NoC>", 39},
      {"attribute in a foreign namespace", "<NoC xmlns:f=\"urn:f\"><observers type=\"\" f:type=\"\"/></NoC>", 39},
  };
  // The row's description goes into the failure message, so a failing row can be told apart from
  // the others.
  for (const auto& row : table) EXPECT_EQ(outcomeOf(row.xml), row.outcome) << row.what;

  // Leaving out any one aperture attribute gives 25, the same code as a field without start. The
  // complete aperture is accepted.
  for (const char* name : kApertureAttributes) EXPECT_EQ(outcomeOf(apertureWithout(name)), 25) << name;
  EXPECT_EQ(outcomeOf(apertureWithout("")), 0);

  // Syntax errors and early ends give the XML reader's own non-zero codes.
  for (const std::string xml : {"", "<NoC>", "<NoC><observers type=\"\"></NoC>", "<NoC a=1/>", "not xml"})
    EXPECT_NE(outcomeOf(xml), 0) << xml;
}

// A path to a missing file and a path to a folder both give outcome 1.
TEST(DescriptionReaderTest, FilesAndTheTree) {
  TempFolder folder;
  int outcome = -1;
  c_NoC missing(folder.file("absent.xml").c_str(), outcome);
  EXPECT_EQ(outcome, 1);
  c_NoC directory(folder.path().c_str(), outcome);
  EXPECT_EQ(outcome, 1);

  // The argument to descriptionXml becomes the debugOutput's name, as the get_name check below
  // confirms.
  const std::string path = folder.write("d.xml", descriptionXml("obs"));
  c_NoC root(path.c_str(), outcome);
  ASSERT_EQ(outcome, 0);
  ASSERT_EQ(root.size_observers(), 1u);
  c_observers& observers = root.get_observers(0);
  EXPECT_EQ(observers.get_type(), "t");
  c_debugOutput& output = observers.get_debugOutput(0);
  EXPECT_EQ(output.get_name(), "obs");
  c_field& first = output.get_tracePacket(0).get_field(0);
  EXPECT_EQ(first.get_name(), "PacketType");
  // The width attribute's text is also read as an integer, here 2.
  EXPECT_EQ(first.get_width_value(), 2);
  // isset tells a present attribute from an absent one: this field gives start but leaves value
  // out.
  EXPECT_TRUE(first.isset_start());
  EXPECT_FALSE(first.isset_value());
  c_aperture& aperture = observers.get_routeId(0).get_apertures(0).get_aperture(0);
  EXPECT_EQ(aperture.get_routeId_initFlow(), "1A");

  // Copies share nothing; the growing accessor appends empty elements to the copy only.
  c_NoC copy = root;
  // Index 3 on a list of one grows the copy to index + 1 = 4 entries. Each new entry has an empty,
  // unset type.
  EXPECT_EQ(copy.get_observers(3).get_type(), "");
  EXPECT_FALSE(copy.get_observers(3).isset_type());
  EXPECT_EQ(copy.size_observers(), 4u);
  EXPECT_EQ(root.size_observers(), 1u);

  // Widths above the signed 32-bit range read as its largest value.
  const std::string big = withField("name=\"a\" start=\"\" stop=\"\" width=\"99999999999\"");
  // 99999999999 exceeds 2147483647, yet the outcome stays 0, so the clamp is not reported as an
  // error.
  c_NoC wide(big.data(), big.size(), outcome);
  ASSERT_EQ(outcome, 0);
  EXPECT_EQ(wide.get_observers(0).get_debugOutput(0).get_tracePacket(0).get_field(0).get_width_value(), 2147483647);
}

}  // namespace
}  // namespace testing
}  // namespace NOC
