#pragma once
#include <memory>
#include <string>

#include "common/ConfigBlock.h"
#include "common/LockGuardedContainers.h"

namespace vexaov {

// The in-memory form of one configuration file: a name, a version, comments, a UUID and named top-level blocks.
// Blocks and attributes are addressed by names joined with "." or ":" ("Target Access.ServerPort").
class Configuration {
 public:
  virtual std::string getUUID() const = 0;
  virtual std::string getVersion() const = 0;
  virtual std::string getName() const = 0;
  virtual void setName(const std::string& name) = 0;
  virtual std::string getComments() const = 0;
  virtual void setComments(const std::string& comments) = 0;
  virtual std::shared_ptr<ConfigBlock> getConfigBlock(const std::string& name) const = 0;
  // The top-level blocks, one per name, in name order.
  virtual std::shared_ptr<ConfigBlockList> getConfigBlocks() const = 0;
  virtual std::shared_ptr<ConfigAttribute> getAttribute(const std::string& name) const = 0;
  virtual std::shared_ptr<Configuration> clone() const = 0;
  virtual void addConfigBlock(const ConfigBlock& block) = 0;
  virtual void addMutableConfigBlock(const MutableConfigBlock& block) = 0;
  virtual bool removeConfigBlock(const std::string& name) = 0;
  virtual bool saveConfig(std::string& path) = 0;
  virtual ~Configuration() = default;
};

}  // namespace vexaov
