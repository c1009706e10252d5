// Random image lists through the ETMv4 builder's image-list reader: whatever the lines, the "Target Images" block
// and the context map agree (one image attribute pair per listed image that exists).
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/LockGuardedContainers.h"
#include "etm40.decoder/ETM4ZelkorDecoderBuilder.h"

namespace {

const std::string& folder() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string d =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/kt9_etm_images_fuzz_" + std::to_string(::getpid());
    if (std::system(("mkdir -p '" + d + "/images'").c_str()) != 0) std::abort();
    std::ofstream(d + "/images/a.elf") << "a";
    std::ofstream(d + "/images/b") << "b";
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list = folder() + "/list.txt";
  std::ofstream(list, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto block = vexaov::MutableConfigBlock::create("Target Images");
  const ETM4_0::ContextMap map = zelkor::loadEtmImages(list, folder() + "/images", block);
  std::size_t images = 0;
  for (const auto& entry : map) {
    if (entry.first != entry.second.contextId || entry.second.images.empty()) std::abort();
    images += entry.second.images.size();
  }
  auto attributes = block->getConfigAttributes();
  const std::size_t pairs = attributes ? attributes->size() / 2 : 0;
  // Several lines may name the same image of a context; each still gets its attribute pair.
  if (images > pairs) std::abort();
  return 0;
}
