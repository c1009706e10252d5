#pragma once
#include <memory>
#include <string>

#include "common/ConfigAttributeLMX.h"
#include "common/ConfigBlock.h"

namespace vexaov {

class c_ConfigBlock;
class Log;

namespace detail {

// What the read-only and the mutable block implementation share: name, unique name, the sub-block list and the
// attribute list, each list under its own lock. The block has no lock of its own.
template <class Base>
class BlockCore : public Base {
 public:
  std::string getName() const override { return m_Name; }
  std::string getUniqueName() const override { return m_UniqueName; }
  virtual void setUniqueName(const std::string& uniqueName) { m_UniqueName = uniqueName; }

  std::shared_ptr<ConfigBlock> getConfigBlock(const std::string& name) const override {
    return m_Blocks.find_first_if(MatchConfigBlock(name));
  }
  std::shared_ptr<ConfigBlockList> getConfigBlocks() const override {
    return std::make_shared<ConfigBlockList>(m_Blocks);
  }
  std::shared_ptr<ConfigAttribute> getConfigAttribute(const std::string& name) const override {
    return m_Attributes.find_first_if(MatchConfigAttribute(name));
  }
  std::shared_ptr<ConfigAttributeList> getConfigAttributes() const override {
    return std::make_shared<ConfigAttributeList>(m_Attributes);
  }
  void accept(ConfigBlockVisitor& visitor) override { visitor.visit(*this); }
  void accept(ConstConfigBlockVisitor& visitor) const override { visitor.visit(*this); }

  // Walks the sub-blocks with the merge visitors; they compare nothing, so neither block changes.
  void mergeWalk(const std::shared_ptr<ConfigBlock>& other) const {
    std::shared_ptr<ConfigBlockList> blocks = getConfigBlocks();
    CheckAdditionalConfigBlocksVisitor blockCheck(other.get());
    CheckAdditionalAttributesVisitor attributeCheck(other.get());
    blocks->for_each([&](const std::shared_ptr<ConfigBlock>& block) { blockCheck.visit(deref(block.get())); });
    blocks->for_each([&](const std::shared_ptr<ConfigBlock>& block) { attributeCheck.visit(deref(block.get())); });
  }

  ~BlockCore() override {
    m_Blocks.clear();
    m_Attributes.clear();
  }

 protected:
  BlockCore() = default;
  BlockCore(const std::string& name, const std::string& uniqueName) : m_Name(name), m_UniqueName(uniqueName) {}
  BlockCore(const BlockCore&) = delete;
  BlockCore& operator=(const BlockCore&) = delete;

  // Builds the children of an element. A repeated name keeps the first child; the later one is logged only with
  // `logDuplicates` (a mutable block drops it silently). Items that hold nothing are logged with `unknownText` and
  // the choice number.
  void buildFromElement(const c_ConfigBlock& element, const std::string& parentUniqueName, Log& log,
                        const char* unknownText, bool logDuplicates);
  // Appends a deep copy of the other block's children; `checked` reports an empty list as the mutable block does.
  void copyFrom(const ConfigBlock& other, Log* checked);
  // Writes the name, every attribute and then every sub-block into a fresh element.
  void populateElement(c_ConfigBlock& element) const;

  std::string m_Name;
  std::string m_UniqueName;
  ConfigBlockList m_Blocks;
  ConfigAttributeList m_Attributes;
};

}  // namespace detail

// The read-only block: its lists are fixed once built; the attributes inside may still be mutable ones.
class ConfigBlockLMX : public detail::BlockCore<ConfigBlock> {
 public:
  ConfigBlockLMX(const c_ConfigBlock& element, const std::string& parentUniqueName);
  ConfigBlockLMX(const ConfigBlockLMX& other);
  explicit ConfigBlockLMX(const ConfigBlock& other);

  static std::shared_ptr<ConfigBlock> create(const c_ConfigBlock& element, const std::string& parentUniqueName);
  std::shared_ptr<ConfigBlock> clone() const override;
  // A read-only copy of any block.
  static std::shared_ptr<ConfigBlock> clone(const ConfigBlock& block);

  void Init(const ConfigBlock& other);
  virtual void populate(c_ConfigBlock& element);
  void mergeAttributes(std::shared_ptr<ConfigBlock> other) { mergeWalk(other); }
};

class MutableConfigBlockLMX : public detail::BlockCore<MutableConfigBlock> {
 public:
  explicit MutableConfigBlockLMX(const std::string& name);
  MutableConfigBlockLMX(const c_ConfigBlock& element, const std::string& parentUniqueName);
  MutableConfigBlockLMX(const MutableConfigBlockLMX& other);
  explicit MutableConfigBlockLMX(const MutableConfigBlock& other);

  static std::shared_ptr<MutableConfigBlock> create(const std::string& name);
  static std::shared_ptr<ConfigBlock> create(const c_ConfigBlock& element, const std::string& parentUniqueName);
  std::shared_ptr<ConfigBlock> clone() const override;
  static std::shared_ptr<ConfigBlock> clone(const MutableConfigBlock& block);

  void Init(const MutableConfigBlock& other);
  virtual void populate(c_ConfigBlock& element);

  void addConfigBlock(const ConfigBlock& block) override;
  void addMutableConfigBlock(const MutableConfigBlock& block) override;
  void removeConfigBlock(const std::string& name) override;
  void removeAllConfigBlocks() override;
  void addAttribute(const ConfigAttribute& attribute) override;
  void addMutableAttribute(const MutableConfigAttribute& attribute) override;
  void removeAttribute(const std::string& name) override;
  void removeAllAttributes() override;
  void mergeAttributes(std::shared_ptr<ConfigBlock> other) override { mergeWalk(other); }
};

// Appends one item per attribute to a block element, of the attribute's own kind.
class PopulateConfigAttributeXMLVisitor : public ConfigAttributeVisitor {
 public:
  explicit PopulateConfigAttributeXMLVisitor(c_ConfigBlock* element) : m_Element(element) {}
  void visitEach(const std::shared_ptr<ConfigAttribute>& attribute) { attribute->accept(*this); }

  void visit(StringAttribute& attribute) override;
  void visit(PathAttribute& attribute) override;
  void visit(FileAttribute& attribute) override;
  void visit(Int32Attribute& attribute) override;
  void visit(UInt32Attribute& attribute) override;
  void visit(Int64Attribute& attribute) override;
  void visit(UInt64Attribute& attribute) override;
  void visit(Addr32Attribute& attribute) override;
  void visit(Addr64Attribute& attribute) override;
  void visit(FloatAttribute& attribute) override;
  void visit(DoubleAttribute& attribute) override;
  void visit(BoolAttribute& attribute) override;
  void visit(EnumAttribute& attribute) override;

 private:
  c_ConfigBlock* m_Element;
};

// Appends one nested block item, with everything below it, to a parent block element.
class PopulateConfigBlockXMLVisitor {
 public:
  explicit PopulateConfigBlockXMLVisitor(c_ConfigBlock* parent) : m_Parent(parent) {}
  void visit(std::shared_ptr<ConfigBlock> block);

 private:
  c_ConfigBlock* m_Parent;
};

}  // namespace vexaov
