#pragma once
// Helpers of the trace module tests: configuration blocks built in a line or two, and a simulated target (the
// debug-server simulator with the blocks' register maps) reached through the debug-server process, so that a
// module's writes come back as (block, register, value) in the hardware's own register names.
//
// The register maps here are written from the blocks' programmers' models, apart from the modules' tables, so
// that an offset slip on either side shows as a wrongly named or unnamed write.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "target.access/TaProcessBRQ.h"
#include "testing/debugserver/DebugServerSim.h"

namespace tctest {

using debugserver::NamedWrite;
using Writes = std::vector<NamedWrite>;

// A block built attribute by attribute; giving a name again replaces the attribute (also with another kind),
// `without` removes it.
class BlockBuilder {
 public:
  explicit BlockBuilder(const std::string& name);
  BlockBuilder& flag(const std::string& name, bool value);
  BlockBuilder& text(const std::string& name, const std::string& value);
  BlockBuilder& u32(const std::string& name, std::uint32_t value);
  BlockBuilder& addr(const std::string& name, std::uint64_t value);
  BlockBuilder& choice(const std::string& name, const std::vector<std::string>& values);
  BlockBuilder& without(const std::string& name);
  std::shared_ptr<vexaov::ConfigBlock> build() const;

 private:
  BlockBuilder& replace(const vexaov::MutableConfigAttribute& attribute);
  template <class Kind, class Value>
  BlockBuilder& put(const std::string& name, const Value& value);

  std::shared_ptr<vexaov::MutableConfigBlock> m_Block;
};

// The value of a block's "Enable Trace"; throws when it is not a boolean.
bool enableTraceOf(const std::shared_ptr<vexaov::ConfigBlock>& block);

// Base addresses and spaces where the simulated blocks sit.
constexpr std::uint64_t kEtmBase = 0x80010000;
constexpr std::uint64_t kLockstepStatus = 0x80090000;
constexpr std::uint64_t kQuorVBase = 0x80020000;
constexpr std::uint64_t kFunnelBase = 0x1000;  // in the register space
constexpr std::uint64_t kObserverBase = 0x80030000;
constexpr std::uint64_t kObserverStpBase = 0x80031000;
constexpr std::uint64_t kProbeBase = 0x80040000;
constexpr std::uint64_t kStmBase = 0x80050000;
constexpr std::uint64_t kTmcBase = 0x80060000;
constexpr std::uint64_t kTimestampBase = 0x80070000;

// Places every simulated block above in the server.
void addSimulatedBlocks(debugserver::DebugServerSim& server);
// A TMC register map under that block name.
debugserver::Component tmcAt(const std::string& name, std::uint64_t base);

class SimulatedTarget {
 public:
  SimulatedTarget();
  debugserver::DebugServerSim& server() { return m_Server; }
  std::shared_ptr<vexaov::TaProcess> access() const { return m_Access; }
  Writes writes() const { return m_Server.namedWrites(); }
  // Writes since the last call.
  Writes take();

 private:
  debugserver::DebugServerSim m_Server;
  std::shared_ptr<vexaov::TaProcessBRQ> m_Access;
  std::size_t m_Taken = 0;
};

// Writes of value 0 to the low and high halves of registers <prefix>0 .. <prefix>(count-1) of a 64-bit bank.
Writes zeroedBank64(const std::string& component, const std::string& prefix, unsigned count);

Writes concat(std::initializer_list<Writes> parts);

}  // namespace tctest
