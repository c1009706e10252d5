// Program rows copied from the kept rows of their code are the rows made afresh: for straight runs and branches met
// again, for two executables with code at the same addresses, across a change of separator and with exception keys.
#include <gtest/gtest.h>

#include "analysisdata/tests/EventTestSupport.h"
#include "pipeline/IZelkor.h"
#include "pipeline/KeptProgramRows.h"
#include "pipeline/PrintVisitors.h"

namespace zelkor {
namespace {

using vexaov::testsupport::FakeExecutable;

// Sources 1 and 2 run two executables with code at the same addresses but other texts (and names).
struct TwoImages {
  FakeExecutable first, second;
  vexaov::TraceDataSetPtr dataSet = vexaov::createTraceDataSet(0);
  TwoImages() {
    first.addInstructions(first.addProcedure("main", 0x1000), 0x1000, 8, 4);
    auto* other = second.addProcedure("other", 0x1000);
    for (int i = 0; i < 8; ++i) second.addInstruction(other, 0x1000 + 4 * i, 4, "op, \"" + std::to_string(i) + "\"");
    dataSet->addTraceSource(vexaov::createTraceSource(1, "core 1", 0));
    dataSet->addTraceSource(vexaov::createTraceSource(2, "core 2", 0));
    auto configuration = vexaov::createTraceConfiguration(0);
    configuration->addExec({1, 0xFFFFFFFFu}, std::make_shared<ov_sym_service::Executable>(&first));
    configuration->addExec({2, 0xFFFFFFFFu}, std::make_shared<ov_sym_service::Executable>(&second));
    dataSet->addTraceConfiguration(configuration);
  }
  vexaov::ExecHistory run(std::uint32_t count) const {
    vexaov::ExecHistory history;
    history.pushBackRun(count, false, 0);
    return history;
  }
  // Linear runs and branches of both sources, each twice, some with a key.
  EventList events() const {
    EventList list;
    std::uint64_t index = 1;
    for (int round = 0; round < 2; ++round) {
      for (int source : {1, 2}) {
        const int key = round == 1 && source == 2 ? 7 : -1;
        list.push_back(vexaov::createAsmLinearProgramTraceEvent(dataSet, 0, source, 0, 0, index, index, 0x1000, 0,
                                                                run(3), key));
        ++index;
        list.push_back(vexaov::createAsmLinearProgramTraceEvent(dataSet, 0, source, 0, 0, index, index, 0x1008, 0,
                                                                run(2), -1));
        ++index;
        list.push_back(vexaov::createAsmBranchEvent(dataSet, 0, source, 0, 0, index, index, 0x1010, 0x1010, 0,
                                                    0x1000, 0, run(1), key));
        ++index;
        list.push_back(vexaov::createAsmBranchEvent(dataSet, 0, source, 0, 0, index, index, 0x1014, 0x1014, 0,
                                                    0x1004, 0, run(1), -1));
        ++index;
      }
    }
    return list;
  }
};

std::string rowsOf(const EventList& events, const std::string& separator, KeptProgramRows* kept) {
  std::string rows;
  appendEventRows(RowStyle::Ov2, events.data(), events.data() + events.size(), separator, 1, RowNumbering::PerEvent,
                  rows, nullptr, kept);
  return rows;
}

TEST(KeptProgramRowsTest, CopiedRowsAreTheRowsMadeAfresh) {
  TwoImages world;
  const EventList events = world.events();
  KeptProgramRows kept;
  for (const std::string separator : {",", ",", "\t", ","}) {
    SCOPED_TRACE(separator);
    const std::string fresh = rowsOf(events, separator, nullptr);
    EXPECT_EQ(rowsOf(events, separator, &kept), fresh);
    // The second image's texts, quoted in csv.
    EXPECT_NE(fresh.find(separator == "," ? "op, \"\"3\"\"" : "op, \"3\""), std::string::npos);
  }
}

// A run kept for one key is not found for another: other count, other executable, other target.
TEST(KeptProgramRowsTest, FindsOnlyTheSameCode) {
  TwoImages world;
  KeptProgramRows kept;
  KeptProgramRows::CodeKey key;
  key.executable = &world.first;
  key.address = 0x1000;
  key.count = 3;
  kept.keep(key, ",", "cells", "lines");
  ASSERT_NE(kept.find(key, ","), nullptr);
  EXPECT_EQ(kept.find(key, ",")->lines, "lines");
  EXPECT_EQ(kept.find(key, "\t"), nullptr);
  for (auto change : {+[](KeptProgramRows::CodeKey& k) { ++k.count; },
                      +[](KeptProgramRows::CodeKey& k) { k.address += 4; },
                      +[](KeptProgramRows::CodeKey& k) { k.target = 0x1004; },
                      +[](KeptProgramRows::CodeKey& k) { k.executable = nullptr; }}) {
    KeptProgramRows::CodeKey other = key;
    change(other);
    EXPECT_EQ(kept.find(other, ","), nullptr);
  }
}

}  // namespace
}  // namespace zelkor
