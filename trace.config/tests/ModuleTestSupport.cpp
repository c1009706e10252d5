/*
 * Builds register maps for each simulated trace block, as offset-to-name tables at fixed base
 * addresses, and places them in the debug-server simulator so that writes come back under hardware
 * register names. BlockBuilder fills one mutable configuration block attribute by attribute, and
 * build() hands out that same block. SimulatedTarget first registers every map with its simulator
 * and then connects a TaProcessBRQ to the simulator's port. take() slices the simulator's write
 * log from where the previous call stopped. zeroedBank64 and concat assemble the expected write
 * lists that tests compare against.
 */
#include "ModuleTestSupport.h"

#include <map>
#include <stdexcept>

#include "common/ConfigAttribute.h"

namespace tctest {
namespace {

using debugserver::Component;
using Map = std::map<std::uint64_t, std::string>;

// 64-bit registers take two words: "<name>" the low half, "<name>.hi" the high half.
void bank64(Map& map, std::uint64_t offset, const std::string& prefix, unsigned count) {
  // Each index takes an 8-byte slot. For example, offset 0x400 with prefix "TRCACVR" at i = 2
  // gives 0x410 "TRCACVR2" and 0x414 "TRCACVR2.hi".
  for (unsigned i = 0; i < count; ++i) {
    map[offset + 8 * i] = prefix + std::to_string(i);
    map[offset + 8 * i + 4] = prefix + std::to_string(i) + ".hi";
  }
}

// ETMv4 trace unit.
Component etm() {
  Map m = {{0x004, "TRCPRGCTLR"},  {0x010, "TRCCONFIGR"},   {0x018, "TRCAUXCTLR"},    {0x020, "TRCEVENTCTL0R"},
           {0x024, "TRCEVENTCTL1R"}, {0x030, "TRCTSCTLR"},  {0x034, "TRCSYNCPR"},     {0x038, "TRCCCCTLR"},
           {0x040, "TRCTRACEIDR"}, {0x080, "TRCVICTLR"},    {0x084, "TRCVIIECTLR"},   {0x088, "TRCVISSCTLR"},
           {0x0A0, "TRCVDCTLR"},   {0x0A4, "TRCVDSACCTLR"}, {0x0A8, "TRCVDARCCTLR"},  {0x1E8, "TRCIDR2"},
           {0x1F0, "TRCIDR4"},     {0x300, "TRCOSLAR"},     {0x600, "TRCCIDCVR0"},    {0x680, "TRCCIDCCTLR0"},
           {0x684, "TRCCIDCCTLR1"}, {0x688, "TRCVMIDCCTLR0"}, {0x68C, "TRCVMIDCCTLR1"}, {0xFB0, "TRCLAR"}};
  // The 32 resource selectors are 4 bytes apart, at 0x200 through 0x27C.
  for (unsigned i = 0; i < 32; ++i) m[0x200 + 4 * i] = "TRCRSCTLR" + std::to_string(i);
  // 16 slots of 8 bytes fill 0x400..0x47F and end exactly where the TRCACATR bank starts at 0x480.
  // The 8 TRCVMIDCVR slots fill 0x640..0x67F, just below TRCCIDCCTLR0 at 0x680.
  bank64(m, 0x400, "TRCACVR", 16);
  bank64(m, 0x480, "TRCACATR", 16);
  bank64(m, 0x640, "TRCVMIDCVR", 8);
  // The first field ("ETM") is the block name that NamedWrite entries carry, so tests compare
  // against it rather than against the module's name.
  return Component{"ETM", "AXI", kEtmBase, m};
}

// RISC-V trace encoder with its ATB bridge.
Component quorV() {
  return Component{"TE", "AXI", kQuorVBase,
                   {{0x000, "teControl"}, {0x004, "teImpl"}, {0x040, "tsControl"}, {0x058, "wpControl"},
                    {0x400, "DS"}, {0x404, "OVCR"}, {0x408, "ST_CORESEL"}, {0xE00, "ATBTraceSink"}}};
}

Component funnel() {
  // Unlike the other blocks, the funnel sits in the "DAPv6_DM_APB" space at a low address, not in
  // "AXI".
  return Component{"FUNNEL", "DAPv6_DM_APB", kFunnelBase, {{0x000, "CSTFCR"}, {0x004, "CSTFPCR"}, {0xFB0, "LAR"}}};
}

Component observerAtb() {
  // The observer's registers are split over two components, "OBS" here and "STP" below, so one
  // module's writes show up under two block names.
  return Component{"OBS", "APB", kObserverBase, {{0x08, "ATBID"}, {0x0C, "ATBEN"}}};
}

Component observerStp() {
  return Component{"STP", "APB", kObserverStpBase, {{0x08, "ASYNC_PERIOD"}, {0x0C, "STPV2_EN"}}};
}

Component nocProbe() {
  return Component{"PROBE", "APB", kProbeBase,
                   {{0x08, "MAINCTL"}, {0x0C, "CFGCTL"}, {0x10, "TRACEPORT_SEL"}, {0x14, "FILTER_LUT"}}};
}

// CoreSight STM.
Component stm() {
  return Component{"STM", "AXI", kStmBase,
                   {{0xD00, "STMHEER"}, {0xD20, "STMHETER"}, {0xD60, "STMHEBSR"}, {0xD64, "STMHEMCR"},
                    {0xE00, "STMSPER"}, {0xE80, "STMTCSR"}, {0xE8C, "STMTSFREQR"}, {0xE94, "STMAUXCR"},
                    {0xFB0, "STMLAR"}}};
}

}  // namespace

// CoreSight TMC.
Component tmcAt(const std::string& name, std::uint64_t base) {
  // Kept outside the anonymous namespace so a test can add another TMC instance under its own name
  // and base, for example "ETR".
  return Component{name, "AXI", base,
                   {{0x004, "RSZ"}, {0x00C, "STS"}, {0x010, "RRD"}, {0x014, "RRP"}, {0x018, "RWP"}, {0x01C, "TRG"},
                    {0x020, "CTL"}, {0x024, "RWD"}, {0x028, "MODE"}, {0x034, "BUFWM"}, {0x110, "AXICTL"},
                    {0x118, "DBALO"}, {0x11C, "DBAHI"}, {0x300, "FFSR"}, {0x304, "FFCR"}, {0x308, "PSCR"},
                    {0xFB0, "LAR"}, {0xFB4, "LSR"}, {0xFB8, "AUTHSTATUS"}}};
}

namespace {

Component tmc() { return tmcAt("TMC", kTmcBase); }

// CoreSight timestamp generator, counter control frame.
Component timestampGenerator() {
  return Component{"TSGEN", "APB", kTimestampBase, {{0x000, "CNTCR"}, {0x008, "CNTCVL"}, {0x020, "CNTFID0"}}};
}

// A single STATUS register at offset 0 of the lockstep status address.
Component lockstep() { return Component{"LOCKSTEP", "APB", kLockstepStatus, {{0x0, "STATUS"}}}; }

}  // namespace

BlockBuilder::BlockBuilder(const std::string& name) : m_Block(vexaov::MutableConfigBlock::create(name)) {}

// Removing by name before adding keeps at most one attribute per name, so giving a name again
// swaps even an attribute of another kind.
BlockBuilder& BlockBuilder::replace(const vexaov::MutableConfigAttribute& attribute) {
  m_Block->removeAttribute(attribute.getName());
  m_Block->addMutableAttribute(attribute);
  return *this;
}

// Shared by the single-value setters: it creates an attribute of the given kind, sets its value,
// then goes through replace.
template <class Kind, class Value>
BlockBuilder& BlockBuilder::put(const std::string& name, const Value& value) {
  auto attribute = Kind::create(name, false);
  attribute->setValue(value);
  return replace(*attribute);
}

BlockBuilder& BlockBuilder::flag(const std::string& name, bool value) {
  return put<vexaov::MutableBoolAttribute>(name, value);
}

BlockBuilder& BlockBuilder::text(const std::string& name, const std::string& value) {
  return put<vexaov::MutableStringAttribute>(name, value);
}

BlockBuilder& BlockBuilder::u32(const std::string& name, std::uint32_t value) {
  return put<vexaov::MutableUInt32Attribute>(name, value);
}

BlockBuilder& BlockBuilder::addr(const std::string& name, std::uint64_t value) {
  return put<vexaov::MutableAddr64Attribute>(name, value);
}

// Builds a multi-select enum whose list holds the given strings in their order. An empty vector
// gives an enum with an empty list.
BlockBuilder& BlockBuilder::choice(const std::string& name, const std::vector<std::string>& values) {
  auto attribute = vexaov::MutableEnumAttribute::create(name, false);
  attribute->setAllowMultiple(true);
  vexaov::StringList list;
  for (const auto& value : values) list.push_back(value);
  attribute->setValues(list);
  return replace(*attribute);
}

BlockBuilder& BlockBuilder::without(const std::string& name) {
  m_Block->removeAttribute(name);
  return *this;
}

// Returns the builder's own block, not a copy, so later calls on the builder also change blocks
// already built.
std::shared_ptr<vexaov::ConfigBlock> BlockBuilder::build() const { return m_Block; }

// The dynamic cast gives null when the attribute is of another kind, and that case throws
// logic_error instead of reading a value.
bool enableTraceOf(const std::shared_ptr<vexaov::ConfigBlock>& block) {
  auto attribute = std::dynamic_pointer_cast<vexaov::BoolAttribute>(block->getConfigAttribute("Enable Trace"));
  if (!attribute) throw std::logic_error("no boolean Enable Trace");
  return attribute->getValue();
}

// Adds all ten maps. Each component is taken by value from the initializer list.
void addSimulatedBlocks(debugserver::DebugServerSim& server) {
  for (auto component : {etm(), quorV(), funnel(), observerAtb(), observerStp(), nocProbe(), stm(), tmc(),
                         timestampGenerator(), lockstep()})
    server.addComponent(component);
}

SimulatedTarget::SimulatedTarget() {
  // The maps must be in place before the access object connects to the simulator's port.
  addSimulatedBlocks(m_Server);
  m_Access = std::make_shared<vexaov::TaProcessBRQ>("127.0.0.1", m_Server.port(), "c0", "soc", "core", "AXI", "little");
  brq_connection_set_timeout(m_Access->connection(), 5000);
}

// m_Taken counts the writes already handed out. For example, after 6 writes take() returns all 6
// and sets m_Taken to 6; after 2 more it returns only those 2. This relies on the simulator's log
// only growing.
Writes SimulatedTarget::take() {
  Writes all = m_Server.namedWrites();
  Writes fresh(all.begin() + static_cast<std::ptrdiff_t>(m_Taken), all.end());
  m_Taken = all.size();
  return fresh;
}

// Writes come in the order bank64 lays out, low half then ".hi" for each index, matching a module
// that clears the bank in ascending order.
Writes zeroedBank64(const std::string& component, const std::string& prefix, unsigned count) {
  Writes out;
  for (unsigned i = 0; i < count; ++i) {
    out.push_back({component, prefix + std::to_string(i), 0});
    out.push_back({component, prefix + std::to_string(i) + ".hi", 0});
  }
  return out;
}

// Joins the parts in argument order, so expected sequences can be built from pieces such as
// zeroedBank64 results.
Writes concat(std::initializer_list<Writes> parts) {
  Writes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace tctest
