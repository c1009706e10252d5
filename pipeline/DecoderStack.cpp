/*
 * Assembles the layer stacks for the two front-end programs around a shared inner part. That part
 * is the core, the unformatter layer wrapped in it, an optional layer around the unformatter, and
 * the decoders layer. Each layer holds the one built just before it as its inner stage.
 */
#include "pipeline/DecoderStack.h"

#include "pipeline/Ov2ZelkorDecoderLayer.h"
#include "pipeline/Zelkor.h"
#include "pipeline/ZelkorUnformatterLayer.h"

namespace zelkor {

namespace {

// Core, unformatter layer and decoders layer: the inner stages both programs share.
DecoderStack innerStack(std::shared_ptr<vexaov::PropertiesHolder> properties,
                        const LayerAroundUnformatter& aroundUnformatter) {
  DecoderStack stack;
  stack.properties = properties;
  auto core = std::make_shared<Zelkor>(properties);
  std::shared_ptr<IZelkor> unformatter = std::make_shared<ZelkorUnformatterLayer>(core);
  // The caller's layer receives the unformatter and returns the stage that the decoders layer
  // wraps, so the decoders layer forwards to it rather than to the unformatter directly.
  if (aroundUnformatter) unformatter = aroundUnformatter(unformatter);
  stack.decoders = std::make_shared<ZelkorDecodersLayer>(unformatter);
  return stack;
}

}  // namespace

DecoderStack buildDecoderStack(std::shared_ptr<vexaov::PropertiesHolder> properties,
                               LayerAroundUnformatter aroundUnformatter) {
  DecoderStack stack = innerStack(std::move(properties), aroundUnformatter);
  auto output = std::make_shared<Ov2ZelkorDecoderLayer>(stack.decoders);
  stack.platform = std::make_shared<ZelkorPlatformLayer>(output);
  return stack;
}

DecoderStack buildStmTraceStack(std::shared_ptr<vexaov::PropertiesHolder> properties) {
  DecoderStack stack = innerStack(std::move(properties), {});
  // No output layer is placed here; the platform layer wraps the decoders layer directly.
  stack.platform = std::make_shared<ZelkorPlatformLayer>(stack.decoders);
  return stack;
}

}  // namespace zelkor
