#pragma once
#include <memory>
#include <string>

#include "common/ConfigAttribute.h"
#include "common/LockGuardedContainers.h"

namespace vexaov {

class ConfigBlock;
class MutableConfigBlock;
class ConfigBlockVisitor;
class ConstConfigBlockVisitor;

using ConfigBlockList = Vector<std::shared_ptr<ConfigBlock>>;
using ConfigAttributeList = Vector<std::shared_ptr<ConfigAttribute>>;

// A named block of a configuration: typed attributes and nested blocks, each list in the order it was built.
// Lookups search the direct children only; a name is compared exactly.
class ConfigBlock {
 public:
  virtual std::shared_ptr<ConfigBlock> clone() const = 0;
  virtual std::string getName() const = 0;
  // The dotted path of names from the configuration down to this block.
  virtual std::string getUniqueName() const = 0;
  virtual std::shared_ptr<ConfigBlock> getConfigBlock(const std::string& name) const = 0;
  // A new list sharing the sub-blocks; changing the list leaves the block unchanged.
  virtual std::shared_ptr<ConfigBlockList> getConfigBlocks() const = 0;
  virtual std::shared_ptr<ConfigAttribute> getConfigAttribute(const std::string& name) const = 0;
  virtual std::shared_ptr<ConfigAttributeList> getConfigAttributes() const = 0;
  virtual void accept(ConfigBlockVisitor& visitor) = 0;
  virtual void accept(ConstConfigBlockVisitor& visitor) const = 0;
  virtual ~ConfigBlock() = default;
};

// The writable form of a block. Every add operation stores a copy of its argument; a name already present is
// refused (logged) and the block stays as it was.
class MutableConfigBlock : public ConfigBlock {
 public:
  virtual void addConfigBlock(const ConfigBlock& block) = 0;
  virtual void addMutableConfigBlock(const MutableConfigBlock& block) = 0;
  virtual void removeConfigBlock(const std::string& name) = 0;
  virtual void removeAllConfigBlocks() = 0;
  virtual void addAttribute(const ConfigAttribute& attribute) = 0;
  virtual void addMutableAttribute(const MutableConfigAttribute& attribute) = 0;
  virtual void removeAttribute(const std::string& name) = 0;
  virtual void removeAllAttributes() = 0;
  virtual void mergeAttributes(std::shared_ptr<ConfigBlock> other) = 0;

  // A new, empty mutable block whose unique name is its name.
  static std::shared_ptr<MutableConfigBlock> create(const std::string& name);
};

// Name predicates for the lists of blocks and attributes.
class MatchConfigBlock {
 public:
  explicit MatchConfigBlock(std::string name) : m_Name(std::move(name)) {}
  bool operator()(const std::shared_ptr<ConfigBlock>& block) const { return block->getName() == m_Name; }

 private:
  std::string m_Name;
};

class MatchConfigAttribute {
 public:
  explicit MatchConfigAttribute(std::string name) : m_Name(std::move(name)) {}
  bool operator()(const std::shared_ptr<ConfigAttribute>& attribute) const {
    return attribute->getName() == m_Name;
  }

 private:
  std::string m_Name;
};

class ConfigBlockVisitor {
 public:
  virtual ~ConfigBlockVisitor() = default;
  virtual void visit(ConfigBlock& block) = 0;
};

class ConstConfigBlockVisitor {
 public:
  virtual ~ConstConfigBlockVisitor() = default;
  virtual void visit(const ConfigBlock& block) = 0;
};

template <typename T>
T& deref(T* pointer) {
  return *pointer;
}

}  // namespace vexaov

// Visitors of the block merge; merging compares nothing yet, so their visit is empty.
class CheckAdditionalConfigBlocksVisitor : public vexaov::ConfigBlockVisitor {
 public:
  explicit CheckAdditionalConfigBlocksVisitor(vexaov::ConfigBlock* other) : m_Other(other) {}
  void visit(vexaov::ConfigBlock&) override {}
  vexaov::ConfigBlock* other() const { return m_Other; }

 private:
  vexaov::ConfigBlock* m_Other;
};

class CheckAdditionalAttributesVisitor : public vexaov::ConfigBlockVisitor {
 public:
  explicit CheckAdditionalAttributesVisitor(vexaov::ConfigBlock* other) : m_Other(other) {}
  void visit(vexaov::ConfigBlock&) override {}
  vexaov::ConfigBlock* other() const { return m_Other; }

 private:
  vexaov::ConfigBlock* m_Other;
};

// Copies any attribute as the read-only implementation of its kind.
class CloneConfigAttributeVisitor : public vexaov::ConstConfigAttributeVisitor {
 public:
  void visit(const vexaov::StringAttribute& attribute) override;
  void visit(const vexaov::PathAttribute& attribute) override;
  void visit(const vexaov::FileAttribute& attribute) override;
  void visit(const vexaov::Int32Attribute& attribute) override;
  void visit(const vexaov::UInt32Attribute& attribute) override;
  void visit(const vexaov::Int64Attribute& attribute) override;
  void visit(const vexaov::UInt64Attribute& attribute) override;
  void visit(const vexaov::Addr32Attribute& attribute) override;
  void visit(const vexaov::Addr64Attribute& attribute) override;
  void visit(const vexaov::FloatAttribute& attribute) override;
  void visit(const vexaov::DoubleAttribute& attribute) override;
  void visit(const vexaov::BoolAttribute& attribute) override;
  void visit(const vexaov::EnumAttribute& attribute) override;
  std::shared_ptr<vexaov::ConfigAttribute> result() const { return m_Result; }

 private:
  std::shared_ptr<vexaov::ConfigAttribute> m_Result;
};
