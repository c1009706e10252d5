#pragma once
#include <memory>

#include "pipeline/IZelkor.h"

namespace vexaov {
class ITraceUnformatter;
}

namespace zelkor {

// Turns each chunk of formatted trace into the ordered piece list, reporting frame irregularities.
class ZelkorUnformatterLayer : public ZelkorDecorator {
 public:
  explicit ZelkorUnformatterLayer(std::shared_ptr<IZelkor> inner) : ZelkorDecorator(std::move(inner)) {}

  int initialize() override;
  std::uint32_t unformat(ByteVector bytes, std::uint32_t length, PieceList& pieces) override;

 private:
  std::shared_ptr<vexaov::ITraceUnformatter> m_Unformatter;
};

}  // namespace zelkor
