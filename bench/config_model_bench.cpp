// The configuration model on a configuration of 500 blocks x 20 attributes: qualified lookups, deep copies, and
// loading and saving a file through the XML binding.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>

#include <string>

#include "common/ConfigAttributeLMX.h"
#include "common/ConfigBlockLMX.h"
#include "common/ConfigurationLMX.h"
#include "common/Plugin.h"

namespace {

// All four benchmarks use 500 blocks of 20 attributes, 10,000 attributes in all, and BM_Clone
// scales its item count by both constants.
constexpr int kBlocks = 500;
constexpr int kAttributes = 20;

// Blocks are named "Block 0" to "Block 499", and each holds unsigned attributes "Attribute 0" to
// "Attribute 19" whose value equals their index, so any qualified name formed from those two
// ranges resolves.
std::shared_ptr<vexaov::Configuration> buildConfiguration() {
  auto configuration = vexaov::ConfigurationLMX::create(std::make_shared<vexaov::ConfigBlockList>());
  for (int b = 0; b < kBlocks; ++b) {
    auto block = vexaov::MutableConfigBlock::create("Block " + std::to_string(b));
    for (int a = 0; a < kAttributes; ++a) {
      auto attribute = vexaov::MutableUInt32Attribute::create("Attribute " + std::to_string(a), false);
      attribute->setValue(static_cast<std::uint32_t>(a));
      block->addMutableAttribute(*attribute);
    }
    configuration->addMutableConfigBlock(*block);
  }
  return configuration;
}

// Boost replaces each % in the pattern with a random hex digit, so separate runs do not share a
// file in the temporary directory.
std::string scratchFile() {
  return (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("kt9-bench-%%%%.xml")).string();
}

void BM_QualifiedLookup(benchmark::State& state) {
  auto configuration = buildConfiguration();
  int i = 0;
  for (auto _ : state) {
    // Block and attribute indices cycle independently, so i = 523 gives "Block 23.Attribute 3";
    // the name is built inside the timed loop, so its formatting is part of each measured lookup.
    const std::string name = "Block " + std::to_string(i % kBlocks) + ".Attribute " + std::to_string(i % kAttributes);
    benchmark::DoNotOptimize(configuration->getAttribute(name));
    ++i;
  }
}
BENCHMARK(BM_QualifiedLookup);

void BM_Clone(benchmark::State& state) {
  auto configuration = buildConfiguration();
  for (auto _ : state) benchmark::DoNotOptimize(configuration->clone());
  state.SetItemsProcessed(state.iterations() * kBlocks * kAttributes);
}
BENCHMARK(BM_Clone)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  auto configuration = buildConfiguration();
  std::string path = scratchFile();
  for (auto _ : state) benchmark::DoNotOptimize(configuration->saveConfig(path));
  // The size read here is that of the file the last iteration wrote.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(boost::filesystem::file_size(path)));
  boost::filesystem::remove(path);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  std::string path = scratchFile();
  // The file is written once before timing, so only parsing and building the model are measured.
  buildConfiguration()->saveConfig(path);
  for (auto _ : state) benchmark::DoNotOptimize(vexaov::Plugin::loadConfigFromXml(path));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(boost::filesystem::file_size(path)));
  boost::filesystem::remove(path);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
