#pragma once
// Chooses and builds the target-access process described by a "Target Access" configuration block.
#include <memory>
#include <string>

#include "target.access/TaProcess.h"

namespace vexaov {
class ConfigBlock;

// Identifies the program that asks for a process.
class TaClient {
 public:
  virtual bool setParameters(int first, int second, int third) = 0;
  virtual std::string getId() { return m_Id; }
  virtual const std::string& getText() { return m_Text; }
  virtual ~TaClient() = default;

 protected:
  std::string m_Id;
  std::string m_Text;
};

// The client of the target configuration program: a fresh UUID as its identifier.
class TargetConfig_TaProcessClient : public TaClient {
 public:
  TargetConfig_TaProcessClient();
  bool setParameters(int first, int second, int third) override;

 private:
  int m_First = 0;
  int m_Second = 0;
  int m_Third = 0;
};

}  // namespace vexaov

class TaProcessManager {
 public:
  enum TaType { kDebugServer = 1, kOtherMethod = 128, kNoMethod = 256 };

  static TaProcessManager& instance();

  // The debug-server process for a block whose method ("TaType", else the first value of "Target Access
  // Method") is "BRQ" and that holds every connection setting; an empty pointer otherwise. The client
  // identifier is not used. Throws what the process constructor throws when the server cannot be reached.
  std::shared_ptr<vexaov::TaProcess> createProcess(std::string clientId, std::shared_ptr<vexaov::ConfigBlock> block);

  // 1 for the method "BRQ", 128 for another method, 256 when the block names none. The client is not used.
  int getTaType(std::shared_ptr<vexaov::TaClient> client, std::shared_ptr<vexaov::ConfigBlock> block);
  int getTaType(std::string clientId, std::shared_ptr<vexaov::ConfigBlock> block);

  // The process for plain settings: "BRQ" gives the debug-server process, any other method none.
  static std::shared_ptr<vexaov::TaProcess> createProcess(const std::string& method, const std::string& serverAddress,
                                                          int port, const std::string& connection,
                                                          const std::string& soc, const std::string& core,
                                                          const std::string& memorySpace,
                                                          const std::string& endianness);

 private:
  TaProcessManager() = default;
};
