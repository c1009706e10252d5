/*
 * Picks a module class for each configuration block by substring tests on its name or, for core
 * blocks, on its trace generator type, and builds that module. A function-local static holds the
 * process-wide timestamp generator. createModule replaces it when handed a timestamp generator
 * block and passes the current one to the GPP, QuorV and STM modules it builds, so that block has
 * to be created before those modules for them to see it. The HSIO, SoC and GPP-cluster funnel
 * kinds, data streams, debug and unknown blocks produce no module.
 */
#include "trace.config/TraceModuleCreator.h"

#include <utility>

#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/ArmFunnelModule.h"
#include "trace.config/modules/ArmFunnelPortModule.h"
#include "trace.config/modules/DataStream.h"
#include "trace.config/modules/GppTraceModule.h"
#include "trace.config/modules/NocObserverModule.h"
#include "trace.config/modules/NocProbeModule.h"
#include "trace.config/modules/QuorVTraceModule.h"
#include "trace.config/modules/StmModule.h"
#include "trace.config/modules/TimestampUtils.h"

namespace vexaov {
namespace {

// True when `part` occurs anywhere in `text`, with case compared exactly.
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::shared_ptr<TimestampUtils>& TraceModuleCreator::sharedTimestampGenerator() {
  // Initialised empty on the first call and then shared by every creator in the process.
  static std::shared_ptr<TimestampUtils> generator;
  return generator;
}

// Returns the pointer by value, so a caller keeps the generator it got even after a later
// timestamp block replaces the shared one.
std::shared_ptr<TimestampUtils> TraceModuleCreator::timestampGenerator() { return sharedTimestampGenerator(); }

int TraceModuleCreator::getModuleKind(const std::string& name) {
  namespace v = vocabulary;
  // The order decides overlaps: a port of an "ARM Funnel" is a port, an ETF observer an observer.
  if (contains(name, v::kHsioFunnel)) return kHsioFunnel;
  // A funnel port name usually also contains funnel text, so this test has to come before every
  // funnel rule except the HSIO one.
  if (contains(name, v::kPort)) return kFunnelPort;
  if (contains(name, v::kSocFunnel)) return kSocFunnel;
  if (contains(name, v::kGppClusterFunnel)) return kGppClusterFunnel;
  if (contains(name, v::kTimestampGenerator)) return kTimestampGenerator;
  if (contains(name, v::kObserver) || contains(name, v::kObs)) return kNocObserver;
  if (contains(name, v::kDataStreams)) return kDataStreams;
  if (contains(name, v::kEtf)) return kEtf;
  if (contains(name, v::kDdr)) return kDdr;
  if (contains(name, v::kStm)) return kStm;
  if (contains(name, v::kArmFunnel)) return kArmFunnel;
  if (contains(name, v::kPacket) || contains(name, v::kXaction) || contains(name, v::kProbe)) return kNocProbe;
  if (contains(name, v::kDebug)) return kDebug;
  return kUnknown;
}

int TraceModuleCreator::getCoreKind(const std::shared_ptr<ConfigBlock>& block) {
  // Without the attribute the block yields kUnknown, and createModule then builds nothing for it.
  auto type = findAttribute<StringAttribute>(block, vocabulary::kTraceGeneratorType);
  if (!type) return kUnknown;
  std::string value = type->getValue(false);
  // QuorV is tested first, so a value containing both texts selects the RISC-V trace module.
  if (contains(value, vocabulary::kQuorV)) return kQuorVTrace;
  if (contains(value, vocabulary::kEtm)) return kGppTrace;
  return kUnknown;
}

std::shared_ptr<ConfigurationModule> TraceModuleCreator::createModule(std::shared_ptr<ConfigBlock> block) {
  if (!block) return nullptr;
  std::string name = block->getName();
  // A name containing the core text never reaches the name rules, so a core block with an
  // unrecognised type makes no module even if its name matches another rule.
  int kind = contains(name, vocabulary::kCore) ? getCoreKind(block) : getModuleKind(name);
  // A reference to the static, so the assignment in the timestamp case changes the generator seen
  // by every later call.
  auto& timestamps = sharedTimestampGenerator();
  switch (kind) {
    case kGppTrace:
      return std::make_shared<GppTraceModule>(name, block, timestamps);
    case kQuorVTrace:
      return std::make_shared<QuorVTraceModule>(name, block, timestamps);
    case kNocProbe:
      return std::make_shared<NocProbeModule>(name, block);
    case kStm:
      return std::make_shared<StmModule>(name, block, timestamps);
    case kFunnelPort:
      return std::make_shared<ArmFunnelPortModule>(name, block);
    case kNocObserver:
      return std::make_shared<NocObserverModule>(name, block);
    case kEtf:
      // ETF and DDR blocks get the two Tobra variants, which take no timestamp generator.
      return std::make_shared<TobraModule>(name, block);
    case kDdr:
      return std::make_shared<TobraModuleDDR>(name, block);
    case kArmFunnel:
      return std::make_shared<ArmFunnelModule>(name, block);
    case kTimestampGenerator:
      // Returns no module, so callers do not add the timestamp generator to their module set.
      timestamps = std::make_shared<TimestampUtils>(block);
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace vexaov
