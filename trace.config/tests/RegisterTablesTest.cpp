// The generated register tables: their sizes and a few rows checked against the programmers' models.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "trace.config/modules/RegisterTables.h"

namespace {

using namespace vexaov;

// Linear search by exact name, so prefixed and bare names ("ETM_TRCCONFIGR", "TRCVDCTLR") are
// looked up as spelled; returns nullptr when no row matches.
const RegisterRow* row(const RegisterTable& table, const char* name) {
  for (const auto& r : table)
    if (std::strcmp(r.name, name) == 0) return &r;
  return nullptr;
}

// Row counts per table, so any row added to or dropped from a table shows up here.
TEST(RegisterTables, Sizes) {
  struct Case {
    const char* name;
    const RegisterTable& table;
    std::size_t size;
  } cases[] = {
      {"etm", registertables::etm, 27},       {"etm declared only", registertables::etmDeclaredOnly, 8},
      {"risc-v", registertables::quorV, 19},  {"funnel", registertables::funnel, 3},
      {"observer", registertables::nocObserver, 4}, {"noc probe", registertables::nocProbe, 4},
      {"stm", registertables::stm, 9},        {"tmc", registertables::tmc, 16},
      {"timestamp", registertables::timestamp, 2},
  };
  // The table name goes into the failure message because this loop has no SCOPED_TRACE.
  for (const auto& k : cases) EXPECT_EQ(k.table.size, k.size) << k.name;
}

// Rows without a default must still hold defaultValue 0. count is 0 on most rows here and 8, 16 or
// 32 on the comparator and selector rows. The ETM_TRCIDR4 default equals the value FixtureTarget
// sets.
TEST(RegisterTables, KnownRows) {
  struct Case {
    const RegisterTable& table;
    const char* name;
    std::uint32_t offset;
    std::uint32_t width;
    std::uint32_t count;
    bool hasDefault;
    std::uint64_t defaultValue;
    std::uint32_t frame;
  } cases[] = {
      {registertables::etm, "ETM_TRCIDR4", 0x1F0, 32, 0, true, 0x44474144, 0},
      {registertables::etm, "ETM_TRCCONFIGR", 0x010, 32, 0, false, 0, 0},
      {registertables::etm, "TRCVDCTLR", 0x0A0, 32, 0, false, 0, 0},
      {registertables::etm, "ETM_TRCACVR", 0x400, 64, 16, true, 0, 0},
      {registertables::etm, "ETM_TRCRSCTLR", 0x200, 32, 32, true, 0, 0},
      {registertables::etm, "ETM_TRCVMIDCVR", 0x640, 64, 8, true, 0, 0},
      {registertables::etmDeclaredOnly, "ETM_TRCCIDCVR7", 0x638, 32, 0, false, 0, 0},
      {registertables::quorV, "QuorV_teImpl", 0x004, 32, 0, true, 0x04000020, 0},
      {registertables::quorV, "QuorV_ATBTraceSink", 0xE00, 32, 0, true, 0, 0},
      {registertables::funnel, "CSTFPCR", 0x004, 32, 0, true, 0xFAC688, 0},
      {registertables::nocObserver, "ASYNC_PERIOD", 0x08, 32, 0, true, 0, 1},
      {registertables::nocObserver, "ATBEN", 0x0C, 32, 0, true, 0, 0},
      {registertables::nocProbe, "NOC_PROBE_FILTER_LUT", 0x14, 32, 0, false, 0, 0},
      {registertables::stm, "STMHEBSR", 0xD60, 32, 0, false, 0, 0},
      {registertables::tmc, "DBAHI", 0x11C, 32, 0, false, 0, 0},
      {registertables::tmc, "CTL", 0x020, 32, 0, true, 0, 0},
      {registertables::timestamp, "ARM_TSMP_CNTFID0", 0x020, 32, 0, false, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const RegisterRow* r = row(k.table, k.name);
    // ASSERT ends the whole test at the first missing row, before r is dereferenced, so later
    // cases go unchecked.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->offset, k.offset);
    EXPECT_EQ(r->widthBits, k.width);
    EXPECT_EQ(r->count, k.count);
    EXPECT_EQ(r->hasDefault, k.hasDefault);
    EXPECT_EQ(r->defaultValue, k.defaultValue);
    EXPECT_EQ(r->frame, k.frame);
  }
}

}  // namespace
