// The Dunecore candidate tables: the member counts and full listings that the tables are known by, the node maps,
// the base and mode sets and the descriptor columns derived with them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "disasm/dunecore/DncCandidateTables.h"

using namespace DNCDisasmLib;

namespace {

// Reads a row as a bitmap of 32-bit words, id i at bit i % 32 of word i / 32 (id 37: word 1, bit
// 5), and returns the ids present in increasing order. Shift binds tighter than &, so each test is
// (word >> bit) & 1.
std::vector<int> members(const std::uint32_t* words) {
  std::vector<int> out;
  for (int i = 0; i < kDncInstructionCount; ++i)
    if (words[i / 32] >> (i % 32) & 1u) out.push_back(i);
  return out;
}

// "0-3, 7" as a list of ids.
std::vector<int> runs(const std::string& text) {
  // Splits at commas and expands each "first-last" run inclusively, so "0-3,7" gives 0,1,2,3,7. A
  // run without a dash adds one id; std::stoi skips a space after a comma but throws on text with
  // no number.
  std::vector<int> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    const std::string run = text.substr(pos, end - pos);
    const std::size_t dash = run.find('-');
    const int first = std::stoi(run.substr(0, dash));
    const int last = dash == std::string::npos ? first : std::stoi(run.substr(dash + 1));
    for (int i = first; i <= last; ++i) out.push_back(i);
    pos = end + 1;
  }
  return out;
}

// value_map gives the branch index, or a negative value for none, and the index picks the set row.
// default_set is not consulted, so a byte with no branch of its own yields -1.
int set_of(int node, int byte) {
  const DncDecodeNode& n = kDncDecodeNodes[node];
  const int branch = n.value_map[byte];
  return branch < 0 ? -1 : n.branch_sets[branch];
}

// Sets 425, 426 and 386 hold 473, 168 and 40 ids, the counts DescriptorLengthsAndVersions finds
// for lengths 2, 4 and 6.
TEST(DncCandidateTables, SetSizes) {
  const struct {
    int set;
    std::size_t count;
  } cases[] = {{0, 31},   {3, 30},   {10, 26},  {22, 40},  {42, 46},  {81, 3},   {88, 3},   {130, 115},
               {229, 130}, {304, 92}, {325, 128}, {336, 104}, {357, 125}, {368, 103}, {386, 40},  {387, 80},
               {400, 71},  {401, 67},  {402, 51},  {403, 186}, {404, 188}, {413, 169}, {415, 172}, {425, 473},
               {426, 168}};
  for (const auto& c : cases) EXPECT_EQ(members(kDncSetWords[c.set]).size(), c.count) << "set " << c.set;
}

// Ranges are inclusive at both ends; the last case sums every stored row.
TEST(DncCandidateTables, BuilderTotals) {
  const struct {
    int first, last;
    std::size_t memberships;
  } cases[] = {{0, 24, 714},     {25, 49, 836},     {200, 224, 2829}, {225, 249, 2899}, {250, 274, 2692},
               {275, 299, 2654}, {300, 324, 2616}, {325, 349, 2861}, {350, 374, 2819}, {375, 399, 2160},
               {400, 424, 4073}, {425, 426, 641},  {0, 199, 10241},  {0, kDncStoredSetCount - 1, 39531}};
  for (const auto& c : cases) {
    std::size_t total = 0;
    for (int s = c.first; s <= c.last; ++s) total += members(kDncSetWords[s]).size();
    EXPECT_EQ(total, c.memberships) << c.first << "-" << c.last;
  }
}

// The base row for version 0, for example, expands to 25 + 3 + 25 + 11 + 265 + 2 + 6 = 337 ids,
// the first entry of base_counts below.
TEST(DncCandidateTables, FullListings) {
  const struct {
    int set;
    const char* ids;
  } cases[] = {
      {387, "169-212,214-215,217-219,221,273,275-276,283-285,295-296,316-318,343,391-392,398,578-581,584-585,603,"
            "607,628-631,678-680"},
      {401, "220,222-250,278-282,310-313,334,393,457-458,491-492,550-568,576,586-587"},
      {424, "169-207,216-285,295-296,304-321,334,343,391-392,398,429-432,458,463,491-492,576-577,581,584-587,"
            "599-613,628-631,678-680"},
      {386, "251-272,274,277,304-309,314-315,319-321,429-432,577"},
      {425, "0-168,286-294,297-303,322-333,335-342,344-390,394-397,399-428,433-456,459-462,464-490,493-549,569-575,"
            "582-583,588-594,614-627,632-676"},
      {426, "169-250,273,275-276,278-285,295-296,310-313,316-318,334,343,391-393,398,457-458,463,491-492,550-568,576,"
            "578-581,584-587,595-613,628-631,677-680"},
      {kDncModeSetRow, "371-380,382-387,393-397,399-423,425-428,433-458,464,466-477,480,482-489,494-575,582-583,"
                       "588-594,608-613,615-627,632-676"},
      {kDncBaseSetRow + 0, "0-24,26-28,30-54,56-66,68-332,339-340,351-356"},
      {kDncBaseSetRow + 3, "0-219,221-337,339-495"},
      {kDncBaseSetRow + 4, "0-219,221-337,339-393,396-490,493-495,501-504,550-568,571-575,581,586-592,594-613,"
                           "628-631,674-676,678-680"},
      {kDncBaseSetRow + 5, "0-219,221-337,339-393,396-490,493-680"},
  };
  for (const auto& c : cases) EXPECT_EQ(members(kDncSetWords[c.set]), runs(c.ids)) << "row " << c.set;
}

TEST(DncCandidateTables, SetsAreDistinctNonEmptyAndClearAbove680) {
  std::set<std::vector<int>> seen;
  for (int s = 0; s < kDncStoredSetCount; ++s) {
    // Bits 9 and up of every stored row's last word must be clear, base and mode rows included.
    EXPECT_EQ(kDncSetWords[s][kDncSetWordCount - 1] >> 9, 0u) << "row " << s;
    // Only rows below kDncCandidateSetCount must be non-empty and differ from every earlier one;
    // set insertion fails on a repeat.
    if (s < kDncCandidateSetCount) {
      EXPECT_FALSE(members(kDncSetWords[s]).empty()) << s;
      EXPECT_TRUE(seen.insert(members(kDncSetWords[s])).second) << "set " << s << " repeats an earlier set";
    }
  }
  // One base row per version, consecutive from kDncBaseSetRow, with sizes growing from 337 to 675.
  const std::size_t base_counts[] = {337, 360, 371, 494, 556, 675};
  for (int v = 0; v < kDncVersionCount; ++v) EXPECT_EQ(members(kDncSetWords[kDncBaseSetRow + v]).size(), base_counts[v]);
}

TEST(DncCandidateTables, NodeShapes) {
  // Only nodes 2 and 4 have a default set (425 and 426); every node reads 8 bits.
  const int defaults[] = {-1, -1, 425, -1, 426, -1};
  const int branches[] = {256, 256, 96, 256, 64, 256};
  for (int k = 0; k < kDncDecodeNodeCount; ++k) {
    EXPECT_EQ(kDncDecodeNodes[k].default_set, defaults[k]);
    EXPECT_EQ(kDncDecodeNodes[k].branch_count, branches[k]);
    EXPECT_EQ(kDncDecodeNodes[k].width, 8);
    // Distinct byte values with a branch have distinct branches, in increasing order.
    int next = 0;
    // Branch numbers run 0, 1, 2 and on over the mapped bytes in byte order, so the count of
    // mapped bytes must equal branch_count; nodes with 256 branches map every byte.
    for (int v = 0; v < 256; ++v)
      if (kDncDecodeNodes[k].value_map[v] >= 0) EXPECT_EQ(kDncDecodeNodes[k].value_map[v], next++) << k << " " << v;
    EXPECT_EQ(next, branches[k]);
  }
}

// A -1 means value_map has no branch for that byte, as for node 2's 0x40 and 0xC0.
TEST(DncCandidateTables, NodeMaps) {
  const struct {
    int node, byte, set;  // set -1: no branch
  } cases[] = {
      {0, 0x03, 3},   {0, 0x07, 3},   {0, 0x0B, 10},  {0, 0x0F, 10},  {0, 0x1A, 24},  {0, 0x1C, 24},  {0, 0x1E, 24},
      {0, 0x1D, 25},  {0, 0x40, 58},  {0, 0x44, 58},  {0, 0xE0, 124}, {0, 0xE7, 124}, {0, 0xEC, 125}, {0, 0xF0, 129},
      {0, 0xFF, 129}, {1, 0x00, 130}, {1, 0xFF, 385}, {2, 0x1F, -1},  {2, 0x20, 386}, {2, 0x3F, 386}, {2, 0x40, -1},
      {2, 0x7F, -1},  {2, 0x80, 387}, {2, 0x85, 389}, {2, 0x9D, 399}, {2, 0x9E, 400}, {2, 0x9F, 399}, {2, 0xA0, 401},
      {2, 0xA1, 402}, {2, 0xBF, 402}, {2, 0xC0, -1},  {2, 0xFF, -1},  {3, 0x00, 403}, {3, 0x08, 411}, {3, 0x09, 412},
      {3, 0x0A, 413}, {3, 0x0F, 415}, {3, 0x1E, 414}, {3, 0x10, 416}, {3, 0x11, 417}, {3, 0x79, 424}, {4, 0x7F, -1},
      {4, 0x80, 386}, {4, 0xBF, 386}, {4, 0xC0, -1},  {5, 0x00, 386}, {5, 0xFF, 386},
  };
  for (const auto& c : cases) EXPECT_EQ(set_of(c.node, c.byte), c.set) << "node " << c.node << " byte " << c.byte;
}

// Neighbouring bytes split ids between sets: node 1 byte 0xC0 reaches a set holding nop (355) but
// not 356, and 0xC1 one with the reverse.
TEST(DncCandidateTables, ExcludedValuesAndSharedEncodings) {
  const auto has = [](int set, int id) { return (kDncSetWords[set][id / 32] >> (id % 32) & 1u) != 0; };
  const struct {
    int node, byte, id;
    bool member;
  } cases[] = {
      {0, 0x30, 220, false}, {0, 0x34, 220, true},  {0, 0x32, 492, false}, {0, 0x33, 491, false},
      {0, 0x22, 587, false}, {0, 0x24, 587, true},  {0, 0x23, 586, false}, {0, 0x90, 145, false},
      {0, 0x92, 145, true},  {0, 0x91, 338, false}, {0, 0x93, 338, true},  {1, 0xC0, 356, false},
      {1, 0xC0, 355, true},  {1, 0xC1, 356, true},  {1, 0xC1, 355, false}, {1, 0xDF, 356, true},
      {1, 0x63, 148, true},  {1, 0x62, 148, false}, {0, 0x07, 423, true},  {0, 0x07, 222, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(has(set_of(c.node, c.byte), c.id), c.member) << "node " << c.node << " byte " << c.byte << " id " << c.id;
}

// by_length has seven slots, so every length must be below 7. Each id must sit in 425 for length
// 2, 426 for length 4 and 386 otherwise; since the counts 473, 168 and 40 equal those sets' sizes,
// each set holds exactly those ids and no length other than 2, 4 and 6 occurs.
TEST(DncCandidateTables, DescriptorLengthsAndVersions) {
  int by_length[7] = {};
  for (int id = 0; id < kDncInstructionCount; ++id) {
    const DncInstructionDescriptor& d = kDncInstructionDescriptors[id];
    ++by_length[d.length];
    // The version column names exactly the base sets that hold the id, in increasing order.
    std::vector<int> named;
    // Negative entries are unused slots and are skipped.
    for (int v : d.versions)
      if (v >= 0) named.push_back(v);
    std::vector<int> holding;
    for (int v = 0; v < kDncVersionCount; ++v)
      if (kDncSetWords[kDncBaseSetRow + v][id / 32] >> (id % 32) & 1u) holding.push_back(v);
    EXPECT_EQ(named, holding) << id;
    const std::vector<int> by_set = {d.length == 2 ? 425 : d.length == 4 ? 426 : 386};
    EXPECT_TRUE(kDncSetWords[by_set[0]][id / 32] >> (id % 32) & 1u) << id;
  }
  EXPECT_EQ(by_length[2], 473);
  EXPECT_EQ(std::string(kDncMnemonicNames[kDncInstructionDescriptors[0].mnemonic]), "mac");
  EXPECT_EQ(std::string(kDncMnemonicNames[kDncInstructionDescriptors[677].mnemonic]), "packw.2f");
  EXPECT_EQ(by_length[4], 168);
  EXPECT_EQ(by_length[6], 40);
}

// Each expected tally sums to 681, one entry per id the loop visits (flags: 634 + 8 + 12 + 16 +
// 11), and the ids name 360 distinct mnemonics.
TEST(DncCandidateTables, DescriptorColumnCounts) {
  std::map<int, int> kinds, classes;
  std::map<std::uint32_t, int> flags;
  std::set<int> mnemonics;
  for (int id = 0; id < kDncInstructionCount; ++id) {
    const DncInstructionDescriptor& d = kDncInstructionDescriptors[id];
    EXPECT_EQ(d.id, id);
    ++kinds[d.kind];
    ++classes[d.encoding_class];
    ++flags[d.flags];
    mnemonics.insert(d.mnemonic);
    // The alternate map is exactly the mode set.
    EXPECT_EQ(d.encoding_class > 10, (kDncSetWords[kDncModeSetRow][id / 32] >> (id % 32) & 1u) != 0) << id;
  }
  EXPECT_EQ(kinds, (std::map<int, int>{{0, 1}, {1, 344}, {2, 2}, {3, 2}, {4, 3}, {5, 1}, {6, 2}, {7, 326}}));
  EXPECT_EQ(classes, (std::map<int, int>{{1, 90}, {2, 78}, {3, 108}, {4, 152}, {11, 61}, {12, 89}, {13, 22}, {14, 81}}));
  EXPECT_EQ(flags, (std::map<std::uint32_t, int>{{0, 634}, {0x20, 8}, {0x40, 12}, {0x44, 16}, {0x80, 11}}));
  EXPECT_EQ(mnemonics.size(), 360u);
  const struct {
    int id;
    const char* mnemonic;
    int kind;
    std::uint32_t flags;
  } rows[] = {{355, "nop", 0, 0},          {145, "1wlrprefix", 2, 0}, {356, "if_lpmarkab", 2, 0},
              {338, "1whrprefix", 3, 0},   {587, "2w_prefix", 4, 0},  {490, "esg", 5, 0},
              {586, "2w2dprefix", 6, 0},   {131, "bra", 7, 0x40},     {127, "bt", 7, 0x44},
              {129, "bsr", 7, 0x20},       {160, "rts", 7, 0x80},     {463, "rtpe", 7, 0x80},
              {0, "mac", 1, 0},            {482, "vtrace", 1, 0}};
  // Ids 145, 356, 338, 587, 490 and 586 take kinds 2 to 6 with no flags; bra, bt, bsr, rts and
  // rtpe share kind 7 with flags 0x40, 0x44, 0x20 and 0x80; mac and vtrace are kind 1.
  for (const auto& r : rows) {
    const DncInstructionDescriptor& d = kDncInstructionDescriptors[r.id];
    EXPECT_EQ(std::string(kDncMnemonicNames[d.mnemonic]), r.mnemonic) << r.id;
    EXPECT_EQ(d.kind, r.kind) << r.id;
    EXPECT_EQ(d.flags, r.flags) << r.id;
  }
}

}  // namespace
