#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "analysisdata/STMEvents.h"
#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "analysisdata/TraceEventsImpl.h"
#include "pipeline/Ov2ZelkorDecoderLayer.h"
#include "pipeline/PrintVisitors.h"
#include "pipeline/TaskThreadPool.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"

namespace zelkor {
namespace {

using vexaov::TraceEvent;

std::shared_ptr<vexaov::TraceDataSet> dataSet() {
  static auto set = [] {
    auto s = vexaov::createTraceDataSet(0);
    s->addTraceSource(vexaov::createTraceSource(7, "core0", 1));
    return s;
  }();
  return set;
}

std::shared_ptr<TraceEvent> info(const std::string& text, std::uint64_t index = 5, int source = 7) {
  return vexaov::createInfoEvent(dataSet(), -1, source, -1, -1, 0, index, text, -1);
}
std::shared_ptr<TraceEvent> custom(const std::string& text) {
  return vexaov::createCustomEvent(dataSet(), -1, 7, -1, -1, 0, 9, vexaov::CustomValues(), text);
}

// An info event whose description cannot be made.
class ThrowingEvent : public vexaov::InfoEventImpl {
 public:
  ThrowingEvent() : InfoEventImpl(vexaov::EventIdentity{dataSet(), -1, 7, -1, -1, 0, 3}, "x", -1) {}
  void appendDescription(std::string&) override { throw std::runtime_error("no description"); }
};

std::string rows(RowStyle style, const std::vector<std::shared_ptr<TraceEvent>>& events, const std::string& sep,
                 std::uint64_t index = 1) {
  std::string text;
  for (const auto& event : events) text += formatEventRow(style, event, sep, index, &index);
  return text;
}

TEST(PrintVisitorTest, HeaderRows) {
  std::ostringstream csv, txt;
  BasicPrintVisitor(csv, ",", 1).printHeader();
  BasicPrintVisitor(txt, "\t", 1).printHeader();
  EXPECT_EQ(csv.str(),
            "Index(n),Source(t),Type(t),Left-hand key(t),Right-hand key(t),Description(lt),Address(nh),"
            "Destination(nh),Timestamp(n),\n");
  EXPECT_EQ(txt.str(),
            "Index(n)\tSource(t)\tType(t)\tLeft-hand key(t)\tRight-hand key(t)\tDescription(lt)\tAddress(nh)\t"
            "Destination(nh)\tTimestamp(n)\t\n");
}

TEST(PrintVisitorTest, TextCuttingTable) {
  const struct {
    RowStyle style;
    bool isCustom;
    std::string text;
    std::string sep;
    std::string expected;
  } table[] = {
      {RowStyle::Basic, false, "a;b;c", ",", "1,core0,Info,,,\"a\",,,5,\n,,,,,\"b\"\n,,,,,\"c\"\n"},
      {RowStyle::Basic, false, "x,y;z", "\t", "1\tcore0\tInfo\t\t\t\"x,y\"\t\t\t5\t\n\t\t\t\t\tz\n"},
      {RowStyle::Basic, false, ",whole", ",", "1,core0,Info,,,\",whole\",,,5,\n"},
      {RowStyle::Basic, false, std::string(600, 'a') + ";b", ",",
       "1,core0,Info,,,\"" + std::string(600, 'a') + ";b\",,,5,\n,,,,,\"b\"\n"},
      {RowStyle::Basic, false, "say \"hi\"", ",", "1,core0,Info,,,\"say \"\"hi\"\"\",,,5,\n"},
      // A quote before the cut, after it, and in the second block of sixteen characters of a longer text.
      {RowStyle::Basic, false, "x\"y,z", ",", "1,core0,Info,,,\"x\"\"y\",,,5,\n,,,,,\"z\"\n"},
      {RowStyle::Basic, false, "a,b\"c", ",", "1,core0,Info,,,\"a\",,,5,\n,,,,,\"b\"\"c\"\n"},
      {RowStyle::Basic, false, std::string(20, 'a') + "\"q\"bbbbbbb,c", ",",
       "1,core0,Info,,,\"" + std::string(20, 'a') + "\"\"q\"\"bbbbbbb\",,,5,\n,,,,,\"c\"\n"},
      {RowStyle::Basic, false, std::string(40, 'a') + ";b", "\t",
       "1\tcore0\tInfo\t\t\t\"" + std::string(40, 'a') + "\"\t\t\t5\t\n\t\t\t\t\tb\n"},
      // Marks in the short last block of a text longer than sixteen characters, with and without marks before it.
      {RowStyle::Basic, false, "aaaaaaaaaa,aaaaaaa;b", ",",
       "1,core0,Info,,,\"aaaaaaaaaa,aaaaaaa\",,,5,\n,,,,,\"b\"\n"},
      {RowStyle::Basic, false, std::string(17, 'a') + ",a\"aaaa", ",",
       "1,core0,Info,,,\"" + std::string(17, 'a') + "\",,,5,\n,,,,,\"a\"\"aaaa\"\n"},
      {RowStyle::Ov2, true, "A; B. C", ",", "1,core0,Custom,,,\"A; B\",,,9,\n,,,\"B\"\n,,,\"C\"\n"},
      {RowStyle::Ov2, true, "A;; B", ",", "1,core0,Custom,,,\"A;; B\",,,9,\n"},
  };
  for (const auto& row : table) {
    auto event = row.isCustom ? custom(row.text) : info(row.text);
    EXPECT_EQ(rows(row.style, {event}, row.sep), row.expected) << row.text;
  }
}

// The Source cell of consecutive rows in one run: the same id in two data sets, a change of id and back, and an id
// no data set has (an empty cell) between rows of the same id.
TEST(PrintVisitorTest, SourceCellFollowsEachRowsDataSetAndId) {
  auto other = vexaov::createTraceDataSet(1);
  other->addTraceSource(vexaov::createTraceSource(7, "dsp7", 1));
  other->addTraceSource(vexaov::createTraceSource(8, "dsp8", 1));
  auto at = [](std::shared_ptr<vexaov::TraceDataSet> set, int source) {
    return vexaov::createInfoEvent(std::move(set), -1, source, -1, -1, 0, 5, "t", -1);
  };
  const std::vector<std::shared_ptr<TraceEvent>> events = {
      at(dataSet(), 7), at(dataSet(), 7), at(other, 7), at(other, 8), at(other, 7),
      at(dataSet(), 8), at(dataSet(), 7), at(other, 9), at(other, 7)};
  std::string text;
  appendEventRows(RowStyle::Basic, events.data(), events.data() + events.size(), ",", 1, RowNumbering::PerRow, text);
  EXPECT_EQ(text,
            "1,core0,Info,,,\"t\",,,5,\n2,core0,Info,,,\"t\",,,5,\n3,dsp7,Info,,,\"t\",,,5,\n"
            "4,dsp8,Info,,,\"t\",,,5,\n5,dsp7,Info,,,\"t\",,,5,\n6,,Info,,,\"t\",,,5,\n"
            "7,core0,Info,,,\"t\",,,5,\n8,,Info,,,\"t\",,,5,\n9,dsp7,Info,,,\"t\",,,5,\n");
}

// An info event whose fixed type name is too long for the key cells kept from row to row.
class LongTypeEvent : public vexaov::InfoEventImpl {
 public:
  static constexpr char kType[] = "A type name longer than the cells a row writer keeps for its kind";
  LongTypeEvent() : InfoEventImpl(vexaov::EventIdentity{dataSet(), -1, 7, -1, -1, 0, 3}, "x", -1) {}
  std::string getTypeName() const override { return kType; }
  bool viewKeyCells(std::string_view& typeName, std::string_view& leftHandKey,
                    std::string_view& rightHandKey) const override {
    typeName = kType;
    leftHandKey = rightHandKey = std::string_view();
    return true;
  }
};

// Key cells of consecutive rows of kinds that hand them over as constants (STM) and of kinds that are asked for
// them, mixed, with a source name short and long, in csv and txt.
TEST(PrintVisitorTest, KeyCellsAndSourceOfMixedKinds) {
  auto set = vexaov::createTraceDataSet(2);
  const std::string longName(40, 'n');
  set->addTraceSource(vexaov::createTraceSource(3, "stm3", 1));
  set->addTraceSource(vexaov::createTraceSource(4, longName, 1));
  const std::vector<std::shared_ptr<TraceEvent>> events = {
      vexaov::createSTMDataEvent(set, -1, 3, -1, -1, 0, 12, "Data", 0x1F, 8, false, 5),
      vexaov::createSTMInfoEvent(set, -1, 3, -1, -1, 0, 13, "Sync", 5),
      vexaov::createInfoEvent(set, -1, 3, -1, -1, 0, 14, "t", 4),
      vexaov::createSTMDataEvent(set, -1, 4, -1, -1, 0, 15, "Data", 0x1234, 16, true, 5),
      vexaov::createSTMDataEvent(set, -1, 3, -1, -1, 0, 16, "Data", 0x1, 64, false, 5),
  };
  const struct {
    std::string sep;
    std::string expected;
  } table[] = {
      {",",
       "1,stm3,STM Data,,,\"0x1f (31). Size = 8 bit.\",,,12,\n"
       "2,stm3,STM Info,,,\"Sync\",,,13,\n"
       "3,stm3,Info,,4,\"t\",,,14,\n"
       "4," + longName + ",STM Data,,,\"0x1234 (4660). Size = 16 bit. Marker = true.\",,,15,\n"
       "5,stm3,STM Data,,,\"0x0000000000000001 (1). Size = 64 bit.\",,,16,\n"},
      {"\t",
       "1\tstm3\tSTM Data\t\t\t\"0x1f (31). Size = 8 bit.\"\t\t\t12\t\n"
       "2\tstm3\tSTM Info\t\t\t\"Sync\"\t\t\t13\t\n"
       "3\tstm3\tInfo\t\t4\t\"t\"\t\t\t14\t\n"
       "4\t" + longName + "\tSTM Data\t\t\t\"0x1234 (4660). Size = 16 bit. Marker = true.\"\t\t\t15\t\n"
       "5\tstm3\tSTM Data\t\t\t\"0x0000000000000001 (1). Size = 64 bit.\"\t\t\t16\t\n"},
  };
  for (const auto& row : table) {
    std::string text;
    appendEventRows(RowStyle::Basic, events.data(), events.data() + events.size(), row.sep, 1, RowNumbering::PerRow,
                    text);
    EXPECT_EQ(text, row.expected);
  }
  // A type name too long to keep, twice in a row, between rows of a kind whose cells were kept.
  const std::vector<std::shared_ptr<TraceEvent>> longTypes = {events[0], std::make_shared<LongTypeEvent>(),
                                                              std::make_shared<LongTypeEvent>(), events[0]};
  std::string text;
  appendEventRows(RowStyle::Basic, longTypes.data(), longTypes.data() + longTypes.size(), ",", 1, RowNumbering::PerRow,
                  text);
  const std::string longRow = std::string(",core0,") + LongTypeEvent::kType + ",,,\"x\",,,3,\n";
  const std::string dataRow = ",stm3,STM Data,,,\"0x1f (31). Size = 8 bit.\",,,12,\n";
  EXPECT_EQ(text, "1" + dataRow + "2" + longRow + "3" + longRow + "4" + dataRow);
}

// Rows of two kinds with fixed key cells alternating, and a third kind, one whose cells cannot be kept, coming
// between them: each row keeps its own kind's cells.
TEST(PrintVisitorTest, KeyCellsOfAlternatingKinds) {
  auto set = vexaov::createTraceDataSet(2);
  set->addTraceSource(vexaov::createTraceSource(3, "stm3", 1));
  const auto data = vexaov::createSTMDataEvent(set, -1, 3, -1, -1, 0, 12, "Data", 0x1F, 8, false, 5);
  const auto sync = vexaov::createSTMInfoEvent(set, -1, 3, -1, -1, 0, 13, "Sync", 5);
  const std::shared_ptr<TraceEvent> longType = std::make_shared<LongTypeEvent>();
  const std::vector<std::shared_ptr<TraceEvent>> events = {data, sync, data, sync, longType, sync, data, longType, data};
  std::string text;
  appendEventRows(RowStyle::Basic, events.data(), events.data() + events.size(), ",", 1, RowNumbering::PerRow, text);
  const std::string dataRow = ",stm3,STM Data,,,\"0x1f (31). Size = 8 bit.\",,,12,\n";
  const std::string syncRow = ",stm3,STM Info,,,\"Sync\",,,13,\n";
  const std::string longRow = std::string(",core0,") + LongTypeEvent::kType + ",,,\"x\",,,3,\n";
  EXPECT_EQ(text, "1" + dataRow + "2" + syncRow + "3" + dataRow + "4" + syncRow + "5" + longRow + "6" + syncRow +
                      "7" + dataRow + "8" + longRow + "9" + dataRow);
}

// Names kept by id for one data set: every one of many ids (the table grows several times) is found again, a name
// too long for an entry or empty is not kept, and keeping a name of another data set drops the first one's.
TEST(PrintVisitorTest, SourceNamesKeepTheNamesOfOneDataSet) {
  auto set = vexaov::createTraceDataSet(3);
  auto other = vexaov::createTraceDataSet(4);
  SourceNames names;
  EXPECT_EQ(names.find(set.get(), 1), "");
  for (int id = 0; id < 300; ++id) names.keep(set, id << 16 | 7, "s" + std::to_string(id));
  names.keep(set, -1, std::string(SourceNames::kNameRoom, 'x'));
  names.keep(set, -2, std::string(SourceNames::kNameRoom + 1, 'y'));
  names.keep(set, -3, "");
  names.keep(set, 7, "again");  // the first name kept for id 7 stays
  for (int id = 0; id < 300; ++id) EXPECT_EQ(names.find(set.get(), id << 16 | 7), "s" + std::to_string(id)) << id;
  EXPECT_EQ(names.find(set.get(), -1), std::string(SourceNames::kNameRoom, 'x'));
  EXPECT_EQ(names.find(set.get(), -2), "");
  EXPECT_EQ(names.find(set.get(), -3), "");
  EXPECT_EQ(names.find(set.get(), 8), "");
  EXPECT_EQ(names.find(other.get(), 7), "");
  EXPECT_EQ(names.find(nullptr, 7), "");
  names.keep(other, 7, "o7");
  EXPECT_EQ(names.find(other.get(), 7), "o7");
  EXPECT_EQ(names.find(set.get(), 7), "");
}

// Rows written in several runs with names kept from run to run are the rows written without: sources short and
// long, one registered only after the first run asked for it, and a second data set with the same ids.
TEST(PrintVisitorTest, RowsWithKeptSourceNames) {
  auto set = vexaov::createTraceDataSet(5);
  auto other = vexaov::createTraceDataSet(6);
  const std::string longName(40, 'n');
  set->addTraceSource(vexaov::createTraceSource(1, "one", 1));
  set->addTraceSource(vexaov::createTraceSource(2, longName, 1));
  other->addTraceSource(vexaov::createTraceSource(1, "other1", 1));
  auto at = [](std::shared_ptr<vexaov::TraceDataSet> dataSet, int source) {
    return vexaov::createSTMDataEvent(std::move(dataSet), -1, source, -1, -1, 0, 9, "Data", 1, 8, false, 5);
  };
  const std::vector<std::shared_ptr<TraceEvent>> first = {at(set, 1), at(set, 2), at(set, 3), at(set, 1)};
  const std::vector<std::shared_ptr<TraceEvent>> second = {at(set, 3), at(set, 2), at(other, 1), at(set, 1)};
  const std::string row = ",STM Data,,,\"0x01 (1). Size = 8 bit.\",,,9,\n";
  SourceNames names;
  std::string text;
  std::uint64_t index = appendEventRows(RowStyle::Basic, first.data(), first.data() + first.size(), ",", 1,
                                        RowNumbering::PerRow, text, &names);
  set->addTraceSource(vexaov::createTraceSource(3, "three", 1));
  appendEventRows(RowStyle::Basic, second.data(), second.data() + second.size(), ",", index, RowNumbering::PerRow,
                  text, &names);
  EXPECT_EQ(text, "1,one" + row + "2," + longName + row + "3," + row + "4,one" + row + "5,three" + row + "6," +
                      longName + row + "7,other1" + row + "8,one" + row);
}

TEST(PrintVisitorTest, KindsWithoutRowsAndSpecialLines) {
  auto signal = vexaov::createSignalEvent(dataSet(), -1, 7, -1, -1, 0, 1, "irq", true);
  auto error = vexaov::createErrorEvent(dataSet(), -1, -1, -1, -1, 0, 4, 0, 0, "Error \"x\" decoding");
  std::uint64_t next = 0;
  EXPECT_EQ(formatEventRow(RowStyle::Basic, signal, ",", 1, &next), "");
  EXPECT_EQ(next, 1u);
  EXPECT_EQ(formatEventRow(RowStyle::Basic, nullptr, "\t", 1, &next), "NULL trace event\t\n");
  const std::string errorRow = formatEventRow(RowStyle::Basic, error, ",", 1, &next);
  EXPECT_NE(errorRow.find(",Error,,,\"Error \"\"x\"\" decoding\",,,4,\n"), std::string::npos) << errorRow;
  auto linear = vexaov::createAsmLinearProgramTraceEvent(dataSet(), -1, 7, -1, -1, 0, 2, 0x8000, 0,
                                                         vexaov::ExecHistory(), -1);
  const std::string linearRow = formatEventRow(RowStyle::Basic, linear, ",", 1, &next);
  EXPECT_NE(linearRow.find("\"Function <no debug info>\",0x8000,,2,\n"), std::string::npos) << linearRow;
}

// Row indexes counted up in text across carries and more digits, after jumps, and at the top of the range.
TEST(PrintVisitorTest, CountingDecimalFollowsItsNumbers) {
  const std::vector<std::uint64_t> numbers = {0,    1,    2,    9,    10,   11,   99,   100,  101,  998, 999,
                                              1000, 1001, 7,    8,    9999, 10000, 42,  43,   5,    ~0ull - 1,
                                              ~0ull, 0,   1,    18446744073709551ull, 18446744073709552ull};
  CountingDecimal counter;
  for (std::uint64_t number : numbers) EXPECT_EQ(counter.text(number), std::to_string(number)) << number;
  CountingDecimal fromNine;
  fromNine.text(999999);
  EXPECT_EQ(fromNine.text(1000000), "1000000");
  EXPECT_EQ(fromNine.text(1000001), "1000001");
}

// Numbers whose digits before the last four stay, change, shrink to none and grow to the top of the range.
TEST(PrintVisitorTest, RecentDecimalFollowsItsNumbers) {
  const std::vector<std::uint64_t> numbers = {0,          7,          9999,       10000,      10001,
                                              10001,      19999,      20000,      123450000,  123459999,
                                              123460007,  123460007,  42,         99999999,   100000000,
                                              100000001,  ~0ull,      ~0ull - 9999, 10000000000000000000ull, 5};
  RecentDecimal decimal;
  for (std::uint64_t number : numbers) {
    char text[RecentDecimal::kRoom];
    char* end = decimal.put(text, number);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), std::to_string(number)) << number;
  }
}

TEST(PrintVisitorTest, ThrowingEventBecomesOneErrorLine) {
  const std::string text = rows(RowStyle::Ov2, {info("a"), std::make_shared<ThrowingEvent>(), info("b")}, ",");
  EXPECT_EQ(text,
            "1,core0,Info,,,\"a\",,,5,\n"
            "ERROR: cannot describe trace event: no description,\n"
            "3,core0,Info,,,\"b\",,,5,\n");
}

// Rows of a large batch are the same, in event order, with one worker and with eight.
TEST(OutputLayerTest, ParallelRowsEqualSerialRows) {
  std::vector<std::shared_ptr<TraceEvent>> events;
  for (int i = 0; i < 3000; ++i) {
    if (i % 97 == 0) events.push_back(std::make_shared<ThrowingEvent>());
    else if (i % 50 == 0) events.push_back(nullptr);
    else events.push_back(info("event " + std::to_string(i) + ";part " + std::to_string(i), i));
  }
  std::string serial;
  {
    Zelkor core(std::make_shared<vexaov::PropertiesHolder>());
    core.setUIntProperty(ZelkorProperty::NextEventIndex, 1);
    std::ostringstream out;
    core.exportEvents(events, "csv", out);
    serial = out.str();
  }
  std::string expected = "Index(n),Source(t),Type(t),Left-hand key(t),Right-hand key(t),Description(lt),Address(nh),"
                         "Destination(nh),Timestamp(n),\n";
  std::uint64_t index = 1;
  for (const auto& event : events) {
    expected += formatEventRow(RowStyle::Ov2, event, ",", index, nullptr);
    ++index;
  }
  for (unsigned workers : {1u, 8u}) {
    TaskThreadPool::instance().ensureWorkers(workers);
    auto core = std::make_shared<Zelkor>(std::make_shared<vexaov::PropertiesHolder>());
    Ov2ZelkorDecoderLayer layer(core);
    layer.setUIntProperty(ZelkorProperty::NextEventIndex, 1);
    std::ostringstream out;
    EventList first(events.begin(), events.begin() + 1000), second(events.begin() + 1000, events.end());
    layer.exportEvents(first, "CSV", out);
    layer.exportEvents(second, "csv", out);
    layer.flushRows();
    EXPECT_EQ(out.str(), expected) << workers << " workers";
    std::uint64_t next = 0;
    EXPECT_TRUE(layer.getUIntProperty(ZelkorProperty::NextEventIndex, next));
    EXPECT_EQ(next, 3001u);
  }
  // Events without a null pointer or a throwing description print the same in both visitors.
  EXPECT_EQ(serial.substr(0, 200), expected.substr(0, 200));
}

// Batches stay in flight while the next ones are made: each batch comes with a source registered just before it
// (the index grows while workers read it), small batches formatted on the calling thread mix with large ones, and
// the rows come out in order, each with its own source, once flushRows returns. The layer takes the caller's list.
TEST(OutputLayerTest, BatchesInFlightWhileSourcesAreAdded) {
  TaskThreadPool::instance().ensureWorkers(4);
  auto set = vexaov::createTraceDataSet(0);
  auto core = std::make_shared<Zelkor>(std::make_shared<vexaov::PropertiesHolder>());
  Ov2ZelkorDecoderLayer layer(core);
  layer.setUIntProperty(ZelkorProperty::NextEventIndex, 1);
  std::ostringstream out;
  std::string expected = "Index(n),Source(t),Type(t),Left-hand key(t),Right-hand key(t),Description(lt),"
                         "Address(nh),Destination(nh),Timestamp(n),\n";
  std::uint64_t row = 1;
  for (int batch = 0; batch < 60; ++batch) {
    set->addTraceSource(vexaov::createTraceSource(100 + batch, "src" + std::to_string(batch), 1));
    EventList events;
    const int count = batch % 3 == 0 ? 10 : 300;
    for (int i = 0; i < count; ++i) {
      const int source = i % 2 == 0 ? batch : i % (batch + 1);
      events.push_back(vexaov::createInfoEvent(set, -1, 100 + source, -1, -1, 0, 7, "t", -1));
      expected += std::to_string(row++) + ",src" + std::to_string(source) + ",Info,,,\"t\",,,7,\n";
    }
    layer.exportEvents(events, "csv", out);
    EXPECT_TRUE(events.empty());
  }
  layer.flushRows();
  EXPECT_EQ(out.str(), expected);
  std::uint64_t next = 0;
  EXPECT_TRUE(layer.getUIntProperty(ZelkorProperty::NextEventIndex, next));
  EXPECT_EQ(next, row);
}

TEST(OutputLayerTest, UnknownFormatWritesNothing) {
  auto core = std::make_shared<Zelkor>(std::make_shared<vexaov::PropertiesHolder>());
  Ov2ZelkorDecoderLayer layer(core);
  layer.setUIntProperty(ZelkorProperty::NextEventIndex, 1);
  std::ostringstream out;
  EventList events{info("a")};
  layer.exportEvents(events, "xml", out);
  EXPECT_EQ(out.str(), "");
  std::ostringstream single;
  core->exportEvents(events, "xml", single);
  EXPECT_EQ(single.str(), "Unknown output format!\t\n");
}

}  // namespace
}  // namespace zelkor
