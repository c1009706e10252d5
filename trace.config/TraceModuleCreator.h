#pragma once
// Makes one trace module per configuration block. The class follows from the block's name alone, except for core
// blocks (names with "Core "), whose "Trace Generator Type" chooses between the ETMv4 and the RISC-V trace module.
// The creator also keeps the one timestamp generator of the process, handed to every module that needs one.
#include <memory>
#include <string>

#include "common/ConfigBlock.h"
#include "trace.config/ConfigurationModule.h"

namespace vexaov {

class TimestampUtils;

class TraceModuleCreator {
 public:
  // Kind codes of a block; 13 is never produced.
  enum Kind : int {
    kGppTrace = 0,
    kQuorVTrace = 1,
    kNocProbe = 2,
    kStm = 3,
    kGppClusterFunnel = 4,
    kSocFunnel = 5,
    kFunnelPort = 6,
    kHsioFunnel = 7,
    kNocObserver = 8,
    kDataStreams = 9,
    kEtf = 10,
    kDdr = 11,
    kArmFunnel = 12,
    kTimestampGenerator = 14,
    kDebug = 15,
    kUnknown = 255,
  };

  virtual ~TraceModuleCreator() = default;
  // The new module; empty for an empty block and for kinds that make no module. A "Timestamp Generator" block
  // replaces the process's timestamp generator and also gives an empty pointer.
  virtual std::shared_ptr<ConfigurationModule> createModule(std::shared_ptr<ConfigBlock> block);

  // The first of the name rules whose text the name contains (case-sensitive); kUnknown when none does.
  int getModuleKind(const std::string& name);
  // The kind of a core block from its "Trace Generator Type"; kUnknown when it names neither core type.
  static int getCoreKind(const std::shared_ptr<ConfigBlock>& block);

  // The process-wide timestamp generator as it is now (empty until a "Timestamp Generator" block is created).
  static std::shared_ptr<TimestampUtils> timestampGenerator();

 private:
  static std::shared_ptr<TimestampUtils>& sharedTimestampGenerator();
};

}  // namespace vexaov
