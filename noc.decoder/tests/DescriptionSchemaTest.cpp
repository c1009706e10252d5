// Differential check of the description reader against xmllint validating with a schema written from the element
// and attribute tables of the format: both accept exactly the same documents. Schema-instance attributes and text
// between elements are left out, where the two differ by design.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "noc.decoder/NoCFieldsSpec.h"
#include "noc.decoder/tests/NoCTestSupport.h"
#include "testing/TestRequirements.h"

namespace NOC {
namespace testing {
namespace {

// Builds a set of documents, validates all of them with xmllint against kSchema, reads each one
// with c_NoC, and fails on any document where the reader's acceptance (outcome 0) differs from
// xmllint's verdict. Node models an element tree that writes itself as text. sampleDescription
// gives the base document, which mutate changes at random. schemaAccepts runs xmllint once over
// every file and maps each path back to a verdict. In kSchema, sequences fix the order of
// children, use="required" marks required attributes, and width is an xs:token, so the blanks
// around it collapse before the digits pattern is checked.
const char kSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:simpleType name="digits">
    <xs:restriction base="xs:token"><xs:pattern value="[0-9]+"/></xs:restriction>
  </xs:simpleType>
  <xs:complexType name="field">
    <xs:attribute name="name" type="xs:string" use="required"/>
    <xs:attribute name="start" type="xs:string" use="required"/>
    <xs:attribute name="stop" type="xs:string" use="required"/>
    <xs:attribute name="value" type="xs:string"/>
    <xs:attribute name="width" type="digits" use="required"/>
  </xs:complexType>
  <xs:complexType name="fields">
    <xs:sequence><xs:element name="field" type="field" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
  </xs:complexType>
  <xs:complexType name="flow">
    <xs:attribute name="name" type="xs:string" use="required"/>
    <xs:attribute name="value" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:complexType name="initFlows">
    <xs:sequence><xs:element name="initFlow" type="flow" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
    <xs:attribute name="wInitFlow" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:complexType name="targFlows">
    <xs:sequence><xs:element name="targFlow" type="flow" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
    <xs:attribute name="wTargFlow" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:complexType name="aperture">
    <xs:attribute name="initLocalAddress" type="xs:string" use="required"/>
    <xs:attribute name="initMappingName" type="xs:string" use="required"/>
    <xs:attribute name="initSecurityLabel" type="xs:string" use="required"/>
    <xs:attribute name="routeId_initFlow" type="xs:string" use="required"/>
    <xs:attribute name="routeId_rangeNb" type="xs:string" use="required"/>
    <xs:attribute name="routeId_targFlow" type="xs:string" use="required"/>
    <xs:attribute name="targLocalAddress" type="xs:string" use="required"/>
    <xs:attribute name="targMappingName" type="xs:string" use="required"/>
    <xs:attribute name="targSecurityLabel" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:complexType name="apertures">
    <xs:sequence><xs:element name="aperture" type="aperture" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
  </xs:complexType>
  <xs:complexType name="routeId">
    <xs:sequence>
      <xs:element name="fields" type="fields" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="initFlows" type="initFlows" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="targFlows" type="targFlows" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="apertures" type="apertures" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="wRouteId" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:complexType name="packet">
    <xs:sequence><xs:element name="field" type="field" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
    <xs:attribute name="wHeader" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:complexType name="probeId">
    <xs:attribute name="name" type="xs:string" use="required"/>
    <xs:attribute name="type" type="xs:string" use="required"/>
    <xs:attribute name="value" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:complexType name="probeIds">
    <xs:sequence><xs:element name="probeId" type="probeId" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
  </xs:complexType>
  <xs:complexType name="debugOutput">
    <xs:sequence>
      <xs:element name="tracePacket" type="packet" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="statPacket" type="packet" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="probeIds" type="probeIds" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="name" type="xs:string" use="required"/>
    <xs:attribute name="type" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:complexType name="observers">
    <xs:sequence>
      <xs:element name="routeId" type="routeId" minOccurs="0" maxOccurs="unbounded"/>
      <xs:element name="debugOutput" type="debugOutput" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attribute name="type" type="xs:string" use="required"/>
  </xs:complexType>
  <xs:element name="NoC">
    <xs:complexType>
      <xs:sequence><xs:element name="observers" type="observers" minOccurs="0" maxOccurs="unbounded"/></xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// An element of a document under test.
struct Node {
  std::string name;
  // Attributes are an ordered list of pairs rather than a map, so a mutation can add a name that
  // is already there. The document then carries it twice.
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Node> children;

  // Writes the attributes in their stored order and inserts values as they are, with no escaping,
  // so each value must already be valid attribute text. An element without children is written
  // self-closing.
  std::string xml() const {
    std::string text = "<" + name;
    for (const auto& a : attributes) text += " " + a.first + "=\"" + a.second + "\"";
    if (children.empty()) return text + "/>";
    text += ">";
    for (const auto& child : children) text += child.xml();
    return text + "</" + name + ">";
  }
};

// Shorthand for nesting Node construction in initializer expressions; the children default to
// none.
Node node(const std::string& name, std::vector<std::pair<std::string, std::string>> attributes,
          std::vector<Node> children = {}) {
  return {name, std::move(attributes), std::move(children)};
}

// Start 0, stop 1 and value "v" are fixed, so field elements differ only in name and width.
Node field(const std::string& name, const std::string& width) {
  return node("field", {{"name", name}, {"start", "0"}, {"stop", "1"}, {"width", width}, {"value", "v"}});
}

// Holds every element kind the schema declares, in the order its sequences require. The aperture
// appears twice, and a second observers has no children.
Node sampleDescription() {
  Node aperture = node("aperture", {{"initLocalAddress", "0x1000"}, {"initMappingName", "m"},
                                    {"initSecurityLabel", "s"},      {"routeId_initFlow", "1A"},
                                    {"routeId_rangeNb", "2"},        {"routeId_targFlow", "5"},
                                    {"targLocalAddress", "20"},      {"targMappingName", "n"},
                                    {"targSecurityLabel", "s"}});
  // The children of routeId follow the schema's sequence: fields, initFlows, targFlows, then
  // apertures.
  Node route = node("routeId", {{"wRouteId", "12"}},
                    {node("fields", {}, {field("Addr", "16"), field("User", "40")}),
                     node("initFlows", {{"wInitFlow", "6"}},
                          {node("initFlow", {{"name", "dma"}, {"value", "26"}}),
                           node("initFlow", {{"name", "core"}, {"value", "1"}})}),
                     node("targFlows", {{"wTargFlow", "6"}}, {node("targFlow", {{"name", "ddr"}, {"value", "5"}})}),
                     node("apertures", {}, {aperture, aperture})});
  // The ProbeId width " 4 " tests the blanks that both the token type and the reader accept around
  // digits.
  Node output = node("debugOutput", {{"name", "NOC_A"}, {"type", "d"}},
                     {node("tracePacket", {{"wHeader", "1"}}, {field("PacketType", "2"), field("ProbeId", " 4 ")}),
                      node("statPacket", {{"wHeader", "1"}}, {field("PacketType", "2")}),
                      node("probeIds", {}, {node("probeId", {{"name", "cpu"}, {"type", "p"}, {"value", "10"}})})});
  // The childless observers is allowed, since every child in the schema has minOccurs 0.
  return node("NoC", {}, {node("observers", {{"type", "t"}}, {route, output}), node("observers", {{"type", "u"}})});
}

// Names a renamed element may take. NoC is included, so a nested element can take the root's name.
const char* const kElementNames[] = {"observers", "routeId",  "fields",   "field",       "initFlows",
                                     "initFlow",  "targFlows", "targFlow", "apertures",   "aperture",
                                     "debugOutput", "tracePacket", "statPacket", "probeIds", "probeId", "NoC"};
// Names a mutation may add with value "1". "id" belongs to no element and the rest each belong to
// some, so an added attribute can be a duplicate, a misplaced one or an unknown one.
const char* const kAttributeNames[] = {"name", "value", "type", "width", "start", "wHeader", "id", "routeId_rangeNb"};
// Some of these are plain digits, with or without blanks or leading zeros. The others have a sign,
// a hex prefix or a decimal point, are empty, hold two numbers, overflow 32 bits, or are a letter.
const char* const kWidths[] = {"7", " 12 ", "007", "+1", "-1", "0x1", "1.0", "", "1 2", "\t3\n", "99999999999", "a"};

// Adds the root and then its descendants, depth first. The pointers stay valid only until some
// children vector changes.
void collect(Node& root, std::vector<Node*>& all) {
  all.push_back(&root);
  for (auto& child : root.children) collect(child, all);
}

// One random change of the document: an attribute removed, added or given another width; an element removed,
// doubled, renamed, moved to another parent, or swapped with a sibling.
void mutate(Node& root, std::mt19937& random) {
  std::vector<Node*> all;
  collect(root, all);
  // Returns a uniform index from 0 to n - 1. n must not be zero, which is why each case checks
  // that its vector is not empty before picking from it.
  auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  Node& target = *all[pick(all.size())];
  // Indices 0 to 6 select the numbered cases and 7 selects the default one. Several cases change
  // nothing on an element that lacks what they need.
  switch (pick(8)) {
    case 0:
      if (!target.attributes.empty()) target.attributes.erase(target.attributes.begin() + pick(target.attributes.size()));
      break;
    case 1:
      target.attributes.emplace_back(kAttributeNames[pick(std::size(kAttributeNames))], "1");
      break;
    case 2:
      // Only an element that has a width attribute is changed; on any other element this case does
      // nothing.
      for (auto& a : target.attributes)
        if (a.first == "width") a.second = kWidths[pick(std::size(kWidths))];
      break;
    case 3:
      if (!target.children.empty()) target.children.erase(target.children.begin() + pick(target.children.size()));
      break;
    case 4:
      if (!target.children.empty()) {
        const std::size_t i = pick(target.children.size());
        // Inserts a copy of child i just before it. Every child in kSchema is unbounded, so this
        // change on its own keeps a valid document valid.
        target.children.insert(target.children.begin() + i, target.children[i]);
      }
      break;
    case 5:
      // The root always keeps its name. Any other element may be renamed to any listed name, its
      // own included.
      if (&target != &root) target.name = kElementNames[pick(std::size(kElementNames))];
      break;
    case 6:
      // The two picks may be equal, in which case the swap changes nothing.
      if (target.children.size() >= 2) std::swap(target.children[pick(target.children.size())],
                                                 target.children[pick(target.children.size())]);
      break;
    default: {
      if (target.children.empty()) break;
      // The child is copied out and removed before the list is rebuilt. It therefore cannot be
      // moved into itself or into its own subtree, and the rebuild drops the pointers into the
      // destroyed subtree.
      Node moved = target.children.back();
      target.children.pop_back();
      all.clear();
      collect(root, all);
      Node& parent = *all[pick(all.size())];
      // pick(size + 1) also allows the position after the last child, which is the only position
      // in an empty list.
      parent.children.insert(parent.children.begin() + pick(parent.children.size() + 1), moved);
      break;
    }
  }
}

// Validates all documents in one run of xmllint; a document is accepted when it reports "<path> validates".
std::vector<bool> schemaAccepts(const std::string& schema, const std::vector<std::string>& paths,
                                const std::string& report) {
  // The schema and each path are single-quoted for the shell. xmllint writes its per-file verdict
  // lines to standard error, which goes to the report, and standard output is discarded.
  std::string command = "xmllint --noout --schema '" + schema + "'";
  for (const auto& path : paths) command += " '" + path + "'";
  command += " >/dev/null 2>'" + report + "'";
  // The exit status is not checked; the verdicts come from the report alone.
  std::system(command.c_str());
  std::ifstream in(report);
  std::set<std::string> valid;
  for (std::string line; std::getline(in, line);) {
    const std::string suffix = " validates";
    // A line counts only if it ends with " validates" and has text before it. That text must match
    // a path exactly as it was passed, so lines such as "fails to validate" never match.
    if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      valid.insert(line.substr(0, line.size() - suffix.size()));
  }
  std::vector<bool> result;
  // A path that has no "validates" line, for instance a document xmllint could not parse, counts
  // as invalid.
  for (const auto& path : paths) result.push_back(valid.count(path) != 0);
  return result;
}

TEST(DescriptionSchemaTest, ReaderAcceptsWhatTheSchemaAccepts) {
  KT9_REQUIRE_COMMANDS("libxml2-utils", "xmllint");
  TempFolder folder;
  const std::string schema = folder.write("noc.xsd", kSchema);

  // The hand-written cases come first: an empty root, entities, a default namespace, a duplicate
  // attribute, an undefined entity, a missing attribute, an unknown attribute and the wrong child
  // order, then the two full descriptions.
  std::vector<std::string> documents = {
      "<NoC/>",
      "<NoC><observers type=\"\"/><observers type=\"\"><routeId wRouteId=\"\"/></observers></NoC>",
      "<NoC><observers type=\"&amp;&#65;\"/></NoC>",
      "<NoC xmlns=\"urn:noc\"/>",
      "<NoC><observers type=\"a\" type=\"b\"/></NoC>",
      "<NoC><observers type=\"&nothing;\"/></NoC>",
      "<NoC><observers/></NoC>",
      "<NoC><observers type=\"\" id=\"\"/></NoC>",
      "<NoC><observers type=\"\"><debugOutput name=\"\" type=\"\"/><routeId wRouteId=\"\"/></observers></NoC>",
      sampleDescription().xml(),
      descriptionXml(),
  };
  // The fixed seed makes the random documents the same on every run, so a mismatch can be
  // reproduced.
  std::mt19937 random(24);
  for (int i = 0; i < 400; ++i) {
    Node document = sampleDescription();
    // The number of changes cycles 1, 2, 3: i = 0 makes one change, i = 4 makes two, and i = 5
    // makes three.
    const int changes = 1 + i % 3;
    for (int c = 0; c < changes; ++c) mutate(document, random);
    documents.push_back(document.xml());
  }

  std::vector<std::string> paths;
  for (std::size_t i = 0; i < documents.size(); ++i)
    paths.push_back(folder.write("doc" + std::to_string(i) + ".xml", documents[i]));
  // One xmllint run checks all 411 files, the 11 hand-written ones and the 400 random ones.
  const std::vector<bool> lint = schemaAccepts(schema, paths, folder.file("xmllint.txt"));
  int accepted = 0, mismatches = 0;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    int outcome = -1;
    c_NoC root(paths[i].c_str(), outcome);
    if (outcome == 0) ++accepted;
    // Every mismatch is counted, but only the first five are reported with their full document.
    if ((outcome == 0) != lint[i] && ++mismatches <= 5)
      ADD_FAILURE() << "reader " << outcome << ", xmllint " << (lint[i] ? "valid" : "invalid") << ":\n"
                    << documents[i];
  }
  EXPECT_EQ(mismatches, 0);
  // Both classes are well represented, so the agreement means something.
  EXPECT_GT(accepted, 60);
  // Out of 411 documents, more than 60 must be accepted and more than 60 rejected.
  EXPECT_GT(static_cast<int>(documents.size()) - accepted, 60);
}

}  // namespace
}  // namespace testing
}  // namespace NOC
