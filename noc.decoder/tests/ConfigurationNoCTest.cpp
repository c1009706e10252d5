// Lookups of the NoC description, the resolution of its path and the number reading of the local addresses.
#include <gtest/gtest.h>

#include <stdexcept>

#include "noc.decoder/ConfigurationNoC.h"
#include "noc.decoder/NoCLog.h"
#include "noc.decoder/tests/LogCapture.h"
#include "noc.decoder/tests/NoCTestSupport.h"

namespace NOC {
namespace testing {
namespace {

// The message getLocalAddress logs when no aperture matches; the tests below count it.
const std::string kNotFound =
    "ERROR: NOC local addres was not found in getLocalAddress. Using the base address from the initiator-target "
    "mapping.";

// Builds one aperture element; its flow, range and address texts are read as hex numbers, as the
// LocalAddresses rows show.
std::string aperture(const std::string& initFlow, const std::string& targFlow, const std::string& rangeNb,
                     const std::string& initAddress = "100", const std::string& targAddress = "200") {
  return "<aperture initLocalAddress=\"" + initAddress + "\" initMappingName=\"\" initSecurityLabel=\"\" "
         "routeId_initFlow=\"" + initFlow + "\" routeId_rangeNb=\"" + rangeNb + "\" routeId_targFlow=\"" + targFlow +
         "\" targLocalAddress=\"" + targAddress + "\" targMappingName=\"\" targSecurityLabel=\"\"/>";
}

// Observer "o" with the given apertures (none: no "apertures" element at all).
std::string withApertures(const std::string& apertures) {
  // An empty text leaves out the apertures element itself, which the last local-address rows rely
  // on.
  return "<NoC><observers type=\"\"><routeId wRouteId=\"\">" +
         (apertures.empty() ? std::string() : "<apertures>" + apertures + "</apertures>") +
         "</routeId><debugOutput name=\"o\" type=\"\"/></observers></NoC>";
}

// Member order matters: the folder is built first so the file exists when the configuration reads
// it, and it is destroyed after the configuration.
class Description {
 public:
  explicit Description(const std::string& xml) : m_config(m_folder.write("d.xml", xml)) {}
  ConfigurationNoC& operator*() { return m_config; }
  ConfigurationNoC* operator->() { return &m_config; }

 private:
  TempFolder m_folder;
  ConfigurationNoC m_config;
};

TEST(ConfigurationNoCTest, NameAndWidthMaps) {
  Description description(descriptionXml("A"));
  EXPECT_EQ(description->getProbeIdNames("A"), (NameMap{{"10", "cpu"}, {"3", "gpu"}}));
  EXPECT_EQ(description->getInitFlowNames("A"), (NameMap{{"26", "dma"}, {"1", "core"}}));
  EXPECT_EQ(description->getTargFlowNames("A"), (NameMap{{"5", "ddr"}}));
  WidthMap trace;
  for (const auto& field : traceLayout()) trace[field.first] = field.second;
  EXPECT_EQ(description->getTracePacketFieldWidths("A"), trace);
  EXPECT_EQ(description->getStatPacketFieldWidths("A"),
            (WidthMap{{"PacketType", 2}, {"ProbeId", 4}, {"IsCounterWidth16", 1}, {"Pad", 2}}));

  LogCapture capture(descriptionLog(), "TRACE");
  // Lookups are case-sensitive and the empty name matches nothing, so "a" and "" fail just like
  // "B".
  for (const std::string name : {"B", "a", ""}) {
    EXPECT_TRUE(description->getProbeIdNames(name).empty()) << name;
    EXPECT_TRUE(description->getTracePacketFieldWidths(name).empty()) << name;
    EXPECT_EQ(description->getLocalAddress(name, "26", "5", "2", 0x70), (std::pair<std::uint64_t, std::uint64_t>{0x70, 0x70})) << name;
  }
  // Three names times three lookups each give 9 missing-observer lines; only the address lookups
  // also log the not-found message, and they return base 0x70 in both halves.
  EXPECT_EQ(capture.count("TRACE: Observer not found in configuration."), 9u);
  EXPECT_EQ(capture.count(kNotFound), 3u);
}

TEST(ConfigurationNoCTest, FirstElementOfAKeyWins) {
  // Two observers named "o": the first in document order answers. In it a route field named like a trace field
  // keeps the trace width, and the first probe of a value wins.
  const std::string xml =
      "<NoC><observers type=\"\"><routeId wRouteId=\"\"><fields>" + fieldXml("Lock", 7) + fieldXml("Addr", 32) +
      "</fields></routeId><debugOutput name=\"o\" type=\"\"><tracePacket wHeader=\"\">" + fieldXml("Lock", 1) +
      "</tracePacket><tracePacket wHeader=\"\">" + fieldXml("Debug", 9) +
      "</tracePacket><probeIds><probeId name=\"first\" type=\"\" value=\"1\"/><probeId name=\"second\" type=\"\" "
      "value=\"1\"/></probeIds></debugOutput></observers><observers type=\"\"><debugOutput name=\"o\" type=\"\">"
      "<probeIds><probeId name=\"other\" type=\"\" value=\"2\"/></probeIds></debugOutput></observers></NoC>";
  Description description(xml);
  EXPECT_EQ(description->getTracePacketFieldWidths("o"), (WidthMap{{"Lock", 1}, {"Addr", 32}}));
  EXPECT_EQ(description->getProbeIdNames("o"), (NameMap{{"1", "first"}}));
  ObserverPair pair = description->findObserver("o");
  // A single routeId shows the answer came from the first observers element, since the second one
  // has no routeId.
  EXPECT_EQ(pair.observers.size_routeId(), 1u);
}

TEST(ConfigurationNoCTest, LocalAddresses) {
  // Flow arguments are decimal text while aperture values are hex, so "1A" matches 26 and "10"
  // matches 16. In the OR row, 0x1FF | 0xF0 stays 0x1FF and 0x1FF | 0xFFFFFFFF is 0xFFFFFFFF. A
  // value over 32 bits matches no argument, so base comes back in both halves.
  const struct {
    const char* what;
    std::string apertures;
    std::string initFlow, targFlow, rangeNb;
    std::uint64_t base;
    std::pair<std::uint64_t, std::uint64_t> expected;
  } table[] = {
      {"hexadecimal in upper case", aperture("1A", "5", "2"), "26", "5", "2", 0, {0x100, 0x200}},
      {"hexadecimal in lower case", aperture("1a", "5", "2"), "26", "5", "2", 0, {0x100, 0x200}},
      {"hexadecimal with 0x", aperture("0x1A", "0X5", " 2"), "26", "5", "2", 0, {0x100, 0x200}},
      {"a range without hexadecimal digits reads 0", aperture("1", "1", "none"), "1", "1", "0", 0, {0x100, 0x200}},
      {"the base ORed, not added", aperture("1", "1", "1", "0x0F0", "FFFFFFFF"), "1", "1", "1", 0x1FF,
       {0x1FF, 0xFFFFFFFF}},
      {"decimal arguments after blanks, up to a non-digit", aperture("10", "1", "1"), " 16", "1x", "1", 0,
       {0x100, 0x200}},
      {"the first matching aperture", aperture("1", "1", "1") + aperture("1", "1", "1", "5", "6"), "1", "1", "1", 0,
       {0x100, 0x200}},
      {"a routeId value above 32 bits matches nothing", aperture("100000001", "1", "1"), "1", "1", "1", 7, {7, 7}},
      {"no apertures element: the arguments are never read", "", "x", "y", "z", 9, {9, 9}},
      {"initiator flow differs: the target text is never read", aperture("2", "1", "1"), "1", "y", "z", 9, {9, 9}},
  };
  for (const auto& row : table) {
    Description description(withApertures(row.apertures));
    EXPECT_EQ(description->getLocalAddress("o", row.initFlow, row.targFlow, row.rangeNb, row.base), row.expected)
        << row.what;
  }
}

TEST(ConfigurationNoCTest, NumbersThatCannotBeReadThrow) {
  // Flows that are not decimal numbers, negative or empty throw invalid_argument; 4294967296 (one
  // above the 32-bit maximum) and an address of 0x100000000 throw out_of_range.
  const struct {
    std::string apertures;
    std::string initFlow, targFlow;
    bool outOfRange;
  } table[] = {
      {aperture("1", "1", "0"), "abc", "1", false},
      {aperture("1", "1", "0"), "-1", "1", false},
      {aperture("1", "1", "0"), "4294967296", "1", true},
      {aperture("1", "1", "0"), "1", "", false},
      {aperture("1", "1", "0", "0x100000000"), "1", "1", true},
      {aperture("1", "1", "0", "zz"), "1", "1", false},
  };
  for (const auto& row : table) {
    Description description(withApertures(row.apertures));
    if (row.outOfRange) {
      EXPECT_THROW(description->getLocalAddress("o", row.initFlow, row.targFlow, "0", 0), std::out_of_range);
    } else {
      EXPECT_THROW(description->getLocalAddress("o", row.initFlow, row.targFlow, "0", 0), std::invalid_argument);
    }
  }
  // The limits themselves still read: the 32-bit maximum in both bases, leading blanks skipped,
  // and a bare 0x prefix reading 0.
  EXPECT_EQ(numbers::decimal32("4294967295"), 0xFFFFFFFFu);
  EXPECT_EQ(numbers::hex32("  ffffffff"), 0xFFFFFFFFu);
  EXPECT_EQ(numbers::hex32("0x"), 0u);
}

TEST(ConfigurationNoCTest, FindObserverCachesTheLastFound) {
  LogCapture capture(descriptionLog(), "TRACE");
  // A fresh object answers the empty name from its empty cache, without any message, even without a description.
  ConfigurationNoC none("");
  const std::size_t before = capture.text().size();
  ObserverPair empty = none.findObserver("");
  EXPECT_EQ(empty.debugOutput.get_name(), "");
  EXPECT_EQ(capture.text().size(), before);
  // A name not held in the cache needs the description, and its absence is logged once.
  none.findObserver("x");
  EXPECT_EQ(capture.count("ERROR: Null configuration in findObserver()"), 1u);
}

// Sets or clears the two installation variables for one table row, and clears both when the row
// ends so that rows do not see each other's settings.
class Environment {
 public:
  Environment(const char* fw, const char* ant) {
    set("FW_VX_HOME", fw);
    set("ANT_TEST_FW_VX_HOME", ant);
  }
  ~Environment() {
    unsetenv("FW_VX_HOME");
    unsetenv("ANT_TEST_FW_VX_HOME");
  }

 private:
  static void set(const char* name, const char* value) {
    // A null value removes the variable, which is how a row marks it as unset.
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
};

TEST(ConfigurationNoCTest, SpecificationPathResolution) {
  TempFolder folder;
  const std::string existing = folder.write("spec.xml", "<NoC/>");
  const std::string upperCase = folder.write("spec.XML", "<NoC/>");
  const std::string fwDefault = "/fw/data/qmv.configs.vx.ov.configurators/NoC_spec_vq1.xml";
  const std::string invalid = "ERROR: Invalid NoC specification path in configuration, using default specification.";
  const std::string notFound = "ERROR: A valid specification file for NoC could not be found.";
  // An existing file or folder is kept as given, whatever the case of its extension, while /proc,
  // whose name has none of the characters . x m l, is refused. Otherwise the FW_VX_HOME default is
  // used with an ERROR line. The ANT_TEST_FW_VX_HOME file is used only when FW_VX_HOME is unset,
  // and without a message. With neither set, the result is empty.
  const struct {
    const char* what;
    std::string configured;
    const char* fw;
    const char* ant;
    std::string expected;
    std::string message;
  } table[] = {
      {"an existing file", existing, "/fw", nullptr, existing, ""},
      {"an existing .XML file passes", upperCase, nullptr, nullptr, upperCase, ""},
      {"an existing folder passes", folder.path().string(), nullptr, nullptr, folder.path().string(), ""},
      {"an existing entry without any of . x m l", "/proc", "/fw", "/ant", fwDefault, invalid},
      {"a missing file", folder.file("absent.xml"), "/fw", nullptr, fwDefault, invalid},
      {"no configured path", "", "/fw", "/ant", fwDefault, invalid},
      {"the test installation, silently", "", nullptr, "/ant", "/ant/NoC_spec_vq1.xml", ""},
      {"nothing at all", "", nullptr, nullptr, "", notFound},
  };
  for (const auto& row : table) {
    Environment environment(row.fw, row.ant);
    LogCapture capture(descriptionLog(), "ERROR");
    EXPECT_EQ(resolveSpecificationPath(row.configured), row.expected) << row.what;
    const std::string log = capture.text();
    // Rows without a message must log nothing at ERROR level at all.
    if (row.message.empty())
      EXPECT_EQ(log, "") << row.what;
    else
      EXPECT_EQ(capture.count(row.message), 1u) << row.what << ": " << log;
  }
}

TEST(ConfigurationNoCTest, LoadingRefusals) {
  TempFolder folder;
  // Each refusal leaves the specification null and logs both its own reason and the creation
  // error; a lookup afterwards returns empty and logs the null configuration once. An upper-case
  // .XML file is refused here even though resolveSpecificationPath accepts an existing one.
  const struct {
    std::string path;
    std::string message;
  } table[] = {
      {folder.write("spec.XML", "<NoC/>"), "ERROR: NoC Configuration file has wrong type, must be .xml."},
      {"", "ERROR: NoC Configuration file has wrong type, must be .xml."},
      {"xml", "ERROR: NoC Configuration file has wrong type, must be .xml."},
      {folder.file("absent.xml"), "ERROR: Error while reading xml file: " + folder.file("absent.xml")},
      {folder.write("bad.xml", "<NoC><x/></NoC>"), "ERROR: Error while reading xml file: " + folder.file("bad.xml")},
  };
  for (const auto& row : table) {
    LogCapture capture(descriptionLog(), "ERROR");
    ConfigurationNoC config(row.path);
    EXPECT_FALSE(config.getSpecification()) << row.path;
    EXPECT_EQ(capture.count(row.message), 1u) << capture.text();
    EXPECT_EQ(capture.count("ERROR: Error when creating the ConfigurationNoC object."), 1u);
    EXPECT_TRUE(config.getInitFlowNames("o").empty());
    EXPECT_EQ(capture.count("ERROR: Null configuration in findObserver()"), 1u);
  }
}

}  // namespace
}  // namespace testing
}  // namespace NOC
