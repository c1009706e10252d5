/*
 * Covers the small pure helpers and the property store behind the Zelkor core. Properties are kept
 * separately for each kind. The tests cover status texts, decoder ids parsed from a type text, the
 * nexus architecture of a decoder id, and the statistics path and separator chosen from a file
 * name or format. They also check the defaults and derived properties that start() fills in, and
 * how the core answers for a source it does not know.
 */
#include <gtest/gtest.h>

#include "pipeline/ProgramOptions.h"
#include "pipeline/PropertiesHolder.h"
#include "pipeline/SourceInfo.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"

namespace zelkor {
namespace {

TEST(PropertiesHolderTest, KindsAreIndependent) {
  vexaov::PropertiesHolder holder;
  std::uint64_t value = 77;
  // A get that fails returns false and leaves the caller's value untouched, so 77 survives.
  EXPECT_FALSE(holder.getUInt(ZelkorProperty::ChunkSize, value));
  EXPECT_EQ(value, 77u);
  holder.setUInt(ZelkorProperty::ChunkSize, 1024);
  EXPECT_TRUE(holder.getUInt(ZelkorProperty::ChunkSize, value));
  EXPECT_EQ(value, 1024u);

  holder.setBool(ZelkorProperty::OutputEnabled, true);
  // A bool stored under a key is not visible to getUInt under the same key.
  EXPECT_FALSE(holder.getUInt(ZelkorProperty::OutputEnabled, value));

  holder.setString(ZelkorProperty::OutputFile, "a");
  // A second set replaces the first, so "b" is read back.
  holder.setString(ZelkorProperty::OutputFile, "b");
  std::string text;
  EXPECT_TRUE(holder.getString(ZelkorProperty::OutputFile, text));
  EXPECT_EQ(text, "b");

  // An address of zero still counts as set. A null output pointer makes getPointer return false
  // even though the key is present.
  holder.setPointer(ZelkorProperty::InputBufferAddress, 0);
  std::uint64_t address = 5;
  EXPECT_TRUE(holder.getPointer(ZelkorProperty::InputBufferAddress, &address));
  EXPECT_EQ(address, 0u);
  EXPECT_FALSE(holder.getPointer(ZelkorProperty::InputBufferAddress, nullptr));
}

TEST(ZelkorStatusTest, Texts) {
  EXPECT_EQ(statusText(0, "x"), "Ok");
  EXPECT_EQ(statusText(2, "abc"), "Not enough memory abc");
  EXPECT_EQ(statusText(8, "abc"), "Unknown Decoder For Source Id");
  EXPECT_EQ(statusText(16, ""), "Unknown Parser For Source Id");
  EXPECT_EQ(statusText(32, ""), "The ELF file must be given with -e option followed by #core_id, i.e. #0 or #1.");
  // For this status the detail text is dropped. For unknown ids like 4, both the number and the
  // detail appear.
  EXPECT_EQ(statusText(64, "creating the Unformatter"), "Unknown Unformatter");
  EXPECT_EQ(statusText(128, ""), "Unknown or inexistent elf file for decoder");
  EXPECT_EQ(statusText(4, "abc"), "Unknown status id 4 abc");
}

// The text is split at commas and each name is trimmed. Empty names are skipped. Names are
// case-sensitive: "etm" and any unknown name map to 8.
TEST(DecoderIdsTest, FromTypeText) {
  const struct {
    const char* text;
    std::vector<int> ids;
  } table[] = {
      {"ETM", {1}},         {"PTM", {10}},         {"NXC", {2}},         {"STM", {7}},
      {"QUOR-V", {3}},      {"NOC", {6}},          {"ONFAB_TQPU", {4}},  {"ETM, STM", {1, 7}},
      {"  STM  ", {7}},     {"etm", {8}},          {"ETM,,NOC", {1, 6}}, {"", {}},
      {"   ", {}},          {"XYZ", {8}},          {"STM,NOC", {7, 6}},  {"ETM,foo, NXC", {1, 8, 2}},
  };
  for (const auto& row : table) {
    SourceInfo info;
    decoderIdsFromType(row.text, info);
    EXPECT_EQ(info.decoderIds, row.ids) << '"' << row.text << '"';
  }
}

// Decoder ids 2 and 1 both give architecture 5.
TEST(NexusArchitectureTest, FromFirstDecoderId) {
  EXPECT_EQ(nexusArchitectureOfDecoderId(4), 0);
  EXPECT_EQ(nexusArchitectureOfDecoderId(5), 1);
  EXPECT_EQ(nexusArchitectureOfDecoderId(3), 4);
  EXPECT_EQ(nexusArchitectureOfDecoderId(2), 5);
  EXPECT_EQ(nexusArchitectureOfDecoderId(1), 5);
}

TEST(ZelkorCoreTest, StatisticsPathAndFormats) {
  // Only the last extension is replaced: "trace.rows.txt" becomes "trace.rows.gems".
  EXPECT_EQ(statisticsPathFor("out.csv"), "out.gems");
  EXPECT_EQ(statisticsPathFor("logs/trace.rows.txt"), "logs/trace.rows.gems");
  // The separator is a comma only for CSV in any letter case. Every other format, xml included,
  // gets a tab.
  EXPECT_EQ(separatorForFormat("CSV"), ",");
  EXPECT_EQ(separatorForFormat("Txt"), "\t");
  EXPECT_EQ(separatorForFormat("xml"), "\t");
  EXPECT_TRUE(isRowFormat("cSv"));
  EXPECT_FALSE(isRowFormat("none"));
}

// start() derives OutputEnabled from the format: "nonee" is not NONE, so output is on. ChunkSize
// falls back to 128 unless it was set. NextEventIndex starts at 1. StatisticsFile is set only when
// output is on, from the output file with a .gems extension.
TEST(ZelkorCoreTest, StartDefaultsAndDerivedProperties) {
  const struct {
    const char* format;
    bool setChunk;
    const char* output;
    bool enabled;
    std::uint64_t chunk;
    const char* statistics;  // nullptr: unset
  } table[] = {
      {"NONE", false, "", false, 128, nullptr},
      {"nonee", true, "dir/rows.csv", true, 4096, "dir/rows.gems"},
      {"csv", false, "rows.txt", true, 128, "rows.gems"},
  };
  for (const auto& row : table) {
    auto properties = std::make_shared<vexaov::PropertiesHolder>();
    Zelkor core(properties);
    core.setStringProperty(ZelkorProperty::OutputFormat, row.format);
    core.setStringProperty(ZelkorProperty::OutputFile, row.output);
    if (row.setChunk) core.setUIntProperty(ZelkorProperty::ChunkSize, 4096);
    core.start();
    // The flag starts as the opposite of the expected value, so the check proves that
    // getBoolProperty wrote it.
    bool enabled = !row.enabled;
    EXPECT_TRUE(core.getBoolProperty(ZelkorProperty::OutputEnabled, enabled));
    EXPECT_EQ(enabled, row.enabled) << row.format;
    std::uint64_t value = 0;
    EXPECT_TRUE(core.getUIntProperty(ZelkorProperty::ChunkSize, value));
    EXPECT_EQ(value, row.chunk);
    EXPECT_TRUE(core.getUIntProperty(ZelkorProperty::NextEventIndex, value));
    EXPECT_EQ(value, 1u);
    std::string statistics;
    const bool has = core.getStringProperty(ZelkorProperty::StatisticsFile, statistics);
    EXPECT_EQ(has, row.statistics != nullptr);
    if (row.statistics) {
      EXPECT_EQ(statistics, row.statistics);
    }
  }
}

// An undescribed source id gives status 8 and no decoder ids.
TEST(ZelkorCoreTest, UnknownSourceGivesStatus8) {
  Zelkor core(std::make_shared<vexaov::PropertiesHolder>());
  int status = 0;
  SourceInfo info = core.getSourceInfo(0x42, status);
  EXPECT_EQ(status, 8);
  EXPECT_TRUE(info.decoderIds.empty());
  // Without a configuration, initialize() returns 64, the status whose text is "Unknown
  // Unformatter". Unformatting then returns 0x10000000 and produces no pieces.
  EXPECT_EQ(core.initialize(), 64);
  PieceList pieces;
  EXPECT_EQ(core.unformat({1, 2, 3}, 3, pieces), 0x10000000u);
  EXPECT_TRUE(pieces.empty());
}

}  // namespace
}  // namespace zelkor

namespace zelkor {
namespace {

// Leading digits are read ("100 bytes" gives 100, "12abc" gives 12). Values round down to a
// multiple of 4 with 4 as the smallest, so 1023 gives 1020 and 3 gives 4. Zero, negative, empty or
// non-numeric text gives 128. Huge values are capped at 2147483644.
TEST(ProgramOptionsTest, ChunkSizeAndFormatFromFileName) {
  const struct {
    const char* text;
    std::uint64_t chunk;
  } sizes[] = {{"1024", 1024},       {"1023", 1020},        {"3", 4},  {"1", 4},     {"0", 128},
               {"-8", 128},          {"abc", 128},          {"", 128}, {"4096", 4096}, {"100 bytes", 100},
               {"12abc", 12},        {"99999999999", 2147483644}};
  for (const auto& row : sizes) EXPECT_EQ(chunkSizeFromText(row.text), row.chunk) << row.text;
  // Only the file's own last extension counts, in any case: a ".csv" directory or a ".csv" before
  // ".txt" still gives "txt".
  EXPECT_EQ(outputFormatForFile("rows.CSV"), "csv");
  EXPECT_EQ(outputFormatForFile("dir.csv/rows"), "txt");
  EXPECT_EQ(outputFormatForFile("rows.csv.txt"), "txt");
  EXPECT_EQ(outputFormatForFile("rows"), "txt");
}

}  // namespace
}  // namespace zelkor
