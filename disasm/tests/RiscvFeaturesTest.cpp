// ISA string to feature list, and the mapping onto the feature names LLVM 14 accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "disasm/riscv/RiscvFeatures.h"
#include "TestTools.h"
#include "testing/TestRequirements.h"

using namespace vexaov::disasm;

namespace {

TEST(RiscvFeatures, ConvertsIsaStrings) {
  // Expected features for rv32ib: the b extension followed by each of its experimental Zb parts.
  const std::vector<std::string> b = {"+experimental-b",   "+experimental-zba", "+experimental-zbb",
                                      "+experimental-zbc", "+experimental-zbe", "+experimental-zbf",
                                      "+experimental-zbm", "+experimental-zbp", "+experimental-zbr",
                                      "+experimental-zbs", "+experimental-zbt"};
  struct Case {
    std::string arch;
    std::vector<std::string> features;
    bool ok;
    std::string errors;
  };
  // Rules the cases pin down. Version suffixes such as 2p0 vanish; i, e, a bare rv32 and the empty
  // string give no features; g expands to m, a, f and d; a doubled underscore yields a lone +. The
  // z, s and x names map as listed, with zvamo and zvlsseg pulling in +experimental-v. On an error
  // the result is false, features found before the bad letter stay, and the message ends with that
  // character, unspaced.
  const Case cases[] = {
      {"rv32imac", {"+m", "+a", "+c"}, true, ""},
      {"rv64gc", {"+m", "+a", "+f", "+d", "+c"}, true, ""},
      {"rv32i2p0_m2p0_a2p0_c2p0", {"+m", "+a", "+c"}, true, ""},
      {"rv32ib", b, true, ""},
      {"rv32iv", {"+experimental-v", "+experimental-zvlsseg"}, true, ""},
      {"rv32imc_zba1p0_zvamo",
       {"+m", "+c", "+experimental-zba", "+experimental-v", "+experimental-zvlsseg", "+experimental-zvamo"},
       true,
       ""},
      {"rv32imc_zvlsseg", {"+m", "+c", "+experimental-v", "+experimental-zvlsseg"}, true, ""},
      {"rv32imc_xpbi_xppils", {"+m", "+c", "+deprecated-pbi", "+deprecated-ppils"}, true, ""},
      {"rv32imac_xabc", {"+m", "+a", "+c", "+abc"}, true, ""},
      {"rv32i_smrnmi", {"+mrnmi"}, true, ""},
      {"rv32i_sxfoo2p1", {"+foo"}, true, ""},
      {"rv32imac_zicsr_zifencei", {"+m", "+a", "+c", "+zicsr", "+zifencei"}, true, ""},
      {"rv32imac_zfh0p1", {"+m", "+a", "+c", "+experimental-zfh"}, true, ""},
      {"rv32imac_zba__zbb", {"+m", "+a", "+c", "+experimental-zba", "+", "+experimental-zbb"}, true, ""},
      {"rv32imh", {"+m"}, false, "unsupported standard user-level extensionh"},
      {"rv32ia2p_m", {"+a"}, false, "unsupported standard user-level extensionp"},
      {"rv32im__c", {"+m"}, false, "unsupported standard user-level extension_"},
      {"rv32imh_zba", {"+m"}, false, "unsupported standard user-level extensionh"},
      {"rv32e", {}, true, ""},
      {"rv32i", {}, true, ""},
      {"rv32", {}, true, ""},
      {"", {}, true, ""},
  };
  for (const Case& c : cases) {
    // Each failure names the ISA string of its case.
    SCOPED_TRACE(c.arch);
    // Outputs are fresh per case, so one case's features or errors cannot leak into the next.
    std::vector<std::string> features;
    std::ostringstream errors;
    EXPECT_EQ(riscv_features_from_arch(c.arch, features, errors), c.ok);
    EXPECT_EQ(features, c.features);
    EXPECT_EQ(errors.str(), c.errors);
  }
}

TEST(RiscvFeatures, MapsOntoLlvmNames) {
  struct Case {
    std::vector<std::string> features;
    std::string llvm;
    std::vector<std::string> dropped;
  };
  // Some experimental names lose the prefix (zba, v, zfh) while others keep or gain it (zbe, zbt).
  // Names without an LLVM counterpart go to dropped in input order, and an all-dropped list gives
  // an empty string.
  const Case cases[] = {
      {{"+m", "+a", "+c"}, "+m,+a,+c", {}},
      {{"+experimental-zba", "+experimental-zbe", "+experimental-v", "+experimental-zvlsseg"},
       "+zba,+experimental-zbe,+v",
       {"+experimental-zvlsseg"}},
      {{"+experimental-b", "+deprecated-pbi", "+zicsr", "+abc", "+"}, "",
       {"+experimental-b", "+deprecated-pbi", "+zicsr", "+abc", "+"}},
      {{"+zbt", "+experimental-zfh"}, "+experimental-zbt,+zfh", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> dropped;
    EXPECT_EQ(riscv_llvm_feature_string(c.features, dropped), c.llvm);
    EXPECT_EQ(dropped, c.dropped);
  }
}

// Every name in our table is one that `llvm-mc-14 -mattr=help` lists for the RISC-V target.
TEST(RiscvFeatures, TableMatchesLlvm) {
  KT9_REQUIRE_COMMANDS("llvm-14", "llvm-mc-14");
  // Both output streams are captured, so the listing is read whichever stream the help goes to.
  const std::string help = disasm_test::runCommand("llvm-mc-14 -triple=riscv32 -mattr=help 2>&1");
  std::set<std::string> listed;
  std::istringstream lines(help.substr(help.find("Available features")));
  std::string line;
  // Skips the heading line itself.
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, dash;
    // Only lines of the form name - description add a name; all other lines are ignored.
    if (words >> name >> dash && dash == "-") listed.insert(name);
  }
  // A parse that found almost nothing stops the test here, instead of reporting every table name
  // as missing.
  ASSERT_GT(listed.size(), 50u);
  const std::vector<std::string>& table = riscv_llvm_extension_features();
  EXPECT_EQ(table.size(), 51u);
  // The sorted order is what lets binary_search below look names up.
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  for (const std::string& name : table) EXPECT_TRUE(listed.count(name)) << name;
  // For these names, being in the table must match being listed by LLVM, in both directions.
  for (const char* name : {"a", "c", "zba", "v", "experimental-zbt", "zvl65536b"}) {
    EXPECT_EQ(std::binary_search(table.begin(), table.end(), name), listed.count(name) == 1) << name;
  }
}

}  // namespace
