#pragma once
#include <boost/unordered_map.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vexaov {
class ConfigBlock;
class Configuration;
}  // namespace vexaov

namespace ETM4_0 {

class ETM4_0DecoderContext;

using ImageMap = std::map<std::string, std::uint64_t>;
constexpr std::uint32_t kAllContexts = 0xFFFFFFFFu;
constexpr std::uint64_t kNoLoadAddress = ~std::uint64_t(0);

// The traced images of one software context, with their load addresses (all ones: none given).
struct ContextImages {
  ContextImages() = default;
  ContextImages(std::uint32_t context, std::uint32_t aux) : contextId(context), auxId(aux) {}

  void assignImageExecutable(const std::string& path, std::uint64_t loadAddress) { images[path] = loadAddress; }
  void setImages(ImageMap&& map) { images = std::move(map); }

  std::uint32_t contextId = kAllContexts;
  std::uint32_t auxId = kAllContexts;
  ImageMap images;
};

using ContextMap = boost::unordered_map<std::uint32_t, ContextImages>;

// Fills the context's map from "Trace Generators:CORE:<source>:Target Images": one entry per sub-block whose name
// ends in a context id, or one entry under kAllContexts for a block without sub-blocks.
void populateContextMap(ETM4_0DecoderContext& context, const std::shared_ptr<vexaov::Configuration>& config);
// Appends the "Image <n>" / "Load address <n>" pairs of a block, n from 0 up to the first gap.
void readTargetImages(const std::shared_ptr<vexaov::ConfigBlock>& block, ImageMap& images);

}  // namespace ETM4_0
