/*
 * Reads which image files belong to which software context for one core. The "Target Images" block
 * either holds sub-blocks, each whose name ends in a decimal context id giving one entry, or holds
 * the images itself, giving one entry under kAllContexts. Images are read as numbered attribute
 * pairs until the first missing or empty image.
 */
#include "etm40.decoder/ETM4ContextMap.h"

#include <cctype>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/LockGuardedContainers.h"
#include "etm40.decoder/ETM4Log.h"
#include "etm40.decoder/ETM4_0DecoderContext.h"

namespace ETM4_0 {
namespace {

// The decimal number at the end of a block name (white space after it allowed); false when there is none or it
// does not fit 32 bits.
bool trailingContextId(const std::string& name, std::uint32_t& id) {
  std::size_t end = name.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(name[end - 1]))) --end;
  std::size_t begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
  // No digits right before the trailing space fails; for example, "Context" and "Context 7a" both
  // return false.
  if (begin == end) return false;
  std::uint64_t value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(name[i] - '0');
    // Checked after each digit, so "4294967296" fails on its last digit; leading zeros are
    // accepted.
    if (value > 0xFFFFFFFFull) return false;
  }
  id = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace

void readTargetImages(const std::shared_ptr<vexaov::ConfigBlock>& block, ImageMap& images) {
  if (!block) return;
  for (unsigned n = 0;; ++n) {
    auto image =
        std::dynamic_pointer_cast<vexaov::FileAttribute>(block->getConfigAttribute("Image " + std::to_string(n)));
    if (!image) return;
    const std::string path = image->getValue(false);
    // An empty path ends the list just as a missing attribute does; higher numbers are not read.
    if (path.empty()) return;
    auto load = std::dynamic_pointer_cast<vexaov::Addr64Attribute>(
        block->getConfigAttribute("Load address " + std::to_string(n)));
    // A missing or wrongly typed load address stores kNoLoadAddress; a repeated path keeps the
    // later address.
    images[path] = load ? load->getValue() : kNoLoadAddress;
  }
}

void populateContextMap(ETM4_0DecoderContext& context, const std::shared_ptr<vexaov::Configuration>& config) {
  auto block =
      config ? config->getConfigBlock("Trace Generators:CORE:" + context.sourceName + ":Target Images") : nullptr;
  if (!block) {
    etmLog().Get("[populateContextMap] Could not get value for 'Target Images' attribute!", vexaov::logERROR);
    return;
  }
  auto subBlocks = block->getConfigBlocks();
  if (subBlocks && subBlocks->size() > 0) {
    for (std::size_t i = 0; i < subBlocks->size(); ++i) {
      auto sub = (*subBlocks)[i];
      std::uint32_t id = 0;
      // Sub-blocks without a trailing id are skipped; two with the same id leave the later one's
      // images.
      if (!sub || !trailingContextId(sub->getName(), id)) continue;
      ImageMap images;
      readTargetImages(sub, images);
      ContextImages entry;
      entry.contextId = id;
      entry.setImages(std::move(images));
      context.contextMap[id] = std::move(entry);
    }
    // When sub-blocks exist, images placed on the block itself are not read.
    return;
  }
  ImageMap images;
  readTargetImages(block, images);
  ContextImages entry;
  entry.setImages(std::move(images));
  context.contextMap[kAllContexts] = std::move(entry);
}

}  // namespace ETM4_0
