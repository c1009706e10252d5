#pragma once
#include <functional>
#include <memory>

#include "pipeline/PropertiesHolder.h"
#include "pipeline/ZelkorDecodersLayer.h"
#include "pipeline/ZelkorPlatformLayer.h"

namespace zelkor {

// The stages a front-end program keeps: the outermost stage it talks to, and the decoders layer for registering
// builders.
struct DecoderStack {
  std::shared_ptr<vexaov::PropertiesHolder> properties;
  std::shared_ptr<ZelkorDecodersLayer> decoders;
  std::shared_ptr<ZelkorPlatformLayer> platform;
};

// A layer a program puts right outside the unformatter layer (kt9.decoder: the Nexus parser layer), so that the
// pipeline itself depends on no decoder folder.
using LayerAroundUnformatter = std::function<std::shared_ptr<IZelkor>(std::shared_ptr<IZelkor>)>;

// kt9.decoder: core, unformatter layer, [the given layer,] decoders layer, output layer (ordered parallel rows),
// platform layer.
DecoderStack buildDecoderStack(std::shared_ptr<vexaov::PropertiesHolder> properties,
                               LayerAroundUnformatter aroundUnformatter = {});
// kt9.stmtrace: core, unformatter layer, decoders layer, platform layer; rows are written single-threaded by the
// core.
DecoderStack buildStmTraceStack(std::shared_ptr<vexaov::PropertiesHolder> properties);

}  // namespace zelkor
