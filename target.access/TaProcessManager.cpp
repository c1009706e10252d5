/*
 * Maps a configuration block to a target-access process. methodOf finds the method name and
 * getTaType classifies it. createProcess reads the connection settings and builds the debug-server
 * process only for "BRQ". A missing method or setting gives an empty pointer.
 */
#include "target.access/TaProcessManager.h"

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Plugin.h"
#include "target.access/TaProcessBRQ.h"

namespace vexaov {

// Each client gets a new identifier from Plugin::new_uuid at construction.
TargetConfig_TaProcessClient::TargetConfig_TaProcessClient() { m_Id = Plugin::new_uuid(); }

// The three values are only stored, and the call always reports success.
bool TargetConfig_TaProcessClient::setParameters(int first, int second, int third) {
  m_First = first;
  m_Second = second;
  m_Third = third;
  return true;
}

}  // namespace vexaov

namespace {

const char kDebugServerMethod[] = "BRQ";

template <typename Kind>
std::shared_ptr<Kind> attribute(const std::shared_ptr<vexaov::ConfigBlock>& block, const std::string& name) {
  // Null when the block has no such attribute, and also when it holds one of another kind.
  return std::dynamic_pointer_cast<Kind>(block->getConfigAttribute(name));
}

// The first selected value of an enumeration; false when it has none.
bool firstValue(const std::shared_ptr<vexaov::EnumAttribute>& e, std::string& value) {
  auto values = e->getValues();
  // A null list and an empty list are treated alike.
  if (!values || values->size() == 0) return false;
  value = (*values)[0];
  return true;
}

// "TaType" as text, else the first selected value of "Target Access Method".
bool methodOf(const std::shared_ptr<vexaov::ConfigBlock>& block, std::string& method) {
  if (!block) return false;
  // A "TaType" text wins over the enumeration. A "TaType" attribute of another kind is passed
  // over, and the enumeration is tried.
  if (auto type = attribute<vexaov::StringAttribute>(block, "TaType")) {
    method = type->getValue(false);
    return true;
  }
  auto e = attribute<vexaov::EnumAttribute>(block, "Target Access Method");
  return e && firstValue(e, method);
}

}  // namespace

TaProcessManager& TaProcessManager::instance() {
  static TaProcessManager manager;
  return manager;
}

int TaProcessManager::getTaType(std::shared_ptr<vexaov::TaClient>, std::shared_ptr<vexaov::ConfigBlock> block) {
  std::string method;
  if (!methodOf(block, method)) return kNoMethod;
  // Example: "BRQ" gives kDebugServer (1) and any other name kOtherMethod (128). A null block, or
  // one with neither attribute or no selected value, gives kNoMethod (256).
  return method == kDebugServerMethod ? kDebugServer : kOtherMethod;
}

int TaProcessManager::getTaType(std::string, std::shared_ptr<vexaov::ConfigBlock> block) {
  // Forwards with an empty client, which the other overload ignores.
  return getTaType(std::shared_ptr<vexaov::TaClient>(), std::move(block));
}

std::shared_ptr<vexaov::TaProcess> TaProcessManager::createProcess(std::string,
                                                                   std::shared_ptr<vexaov::ConfigBlock> block) {
  std::string method;
  if (!methodOf(block, method) || method != kDebugServerMethod) return nullptr;
  auto server = attribute<vexaov::StringAttribute>(block, "ServerAddress");
  auto connection = attribute<vexaov::StringAttribute>(block, "Connection");
  auto port = attribute<vexaov::UInt32Attribute>(block, "ServerPort");
  auto soc = attribute<vexaov::StringAttribute>(block, "SOC");
  auto core = attribute<vexaov::StringAttribute>(block, "Core");
  auto memorySpace = attribute<vexaov::StringAttribute>(block, "MemSpace");
  auto endianness = attribute<vexaov::EnumAttribute>(block, "endianness");
  // All seven settings are required. If any one is missing, or is stored as another attribute
  // kind, no process is built.
  if (!server || !connection || !port || !soc || !core || !memorySpace || !endianness) return nullptr;
  std::string order;
  if (!firstValue(endianness, order)) return nullptr;
  return createProcess(method, server->getValue(false), static_cast<int>(port->getValue()),
                       connection->getValue(false), soc->getValue(false), core->getValue(false),
                       memorySpace->getValue(false), order);
}

std::shared_ptr<vexaov::TaProcess> TaProcessManager::createProcess(const std::string& method,
                                                                   const std::string& serverAddress, int port,
                                                                   const std::string& connection,
                                                                   const std::string& soc, const std::string& core,
                                                                   const std::string& memorySpace,
                                                                   const std::string& endianness) {
  // The method is checked again because this overload can be called directly with plain settings.
  if (method != kDebugServerMethod) return nullptr;
  return std::make_shared<vexaov::TaProcessBRQ>(serverAddress, port, connection, soc, core, memorySpace, endianness);
}
