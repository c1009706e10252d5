/*
 * Builds configuration blocks from parsed XML elements, deep-copies them, writes them back to
 * elements and, in the mutable form, adds and removes children. Both block kinds share
 * `BlockCore`, whose `buildFromElement`, `copyFrom` and `populateElement` do the reading, copying
 * and writing. Building recurses: a nested element becomes a mutable or read-only block, depending
 * on its element's flag, whose parent unique name is this block's unique name. A child added to a
 * mutable block is stored as a copy renamed "parent.child", and a removed child gets its plain
 * name back as unique name. Adds test for a duplicate name once without the lock and again
 * atomically in `push_back_unless`.
 */
#include "common/ConfigBlockLMX.h"

#include <unordered_set>

#include "common/ConfigXmlAccess.h"
#include "common/Log.h"

namespace vexaov {

namespace {

// The read-only build logs duplicate names, while the mutable build drops them without a message;
// both log unknown item kinds.
Log s_BlockLog("vexaov.configblock.lmx");
Log s_MutableBlockLog("vexaov.mutableconfigblock.lmx");

// Gives a child that leaves a block its plain name back as unique name.
void resetUniqueName(const std::shared_ptr<ConfigAttribute>& attribute) {
  const std::string name = attribute->getName();
  // Only these two kinds have a settable unique name; an attribute of any other implementation
  // keeps its unique name.
  if (auto* readOnly = dynamic_cast<ConfigAttributeLMX*>(attribute.get()))
    readOnly->setUniqueName(name);
  else if (auto* writable = dynamic_cast<MutableConfigAttributeLMX*>(attribute.get()))
    writable->setUniqueName(name);
}

// The block form follows the same rule: only the two block kinds shown here are renamed.
void resetUniqueName(const std::shared_ptr<ConfigBlock>& block) {
  const std::string name = block->getName();
  if (auto* readOnly = dynamic_cast<ConfigBlockLMX*>(block.get()))
    readOnly->setUniqueName(name);
  else if (auto* writable = dynamic_cast<MutableConfigBlockLMX*>(block.get()))
    writable->setUniqueName(name);
}

// Sets the unique name when a copy joins a block, for example "root.net" plus "port" giving
// "root.net.port".
void setAttributeUniqueName(const std::shared_ptr<ConfigAttribute>& attribute, const std::string& uniqueName) {
  if (auto* readOnly = dynamic_cast<ConfigAttributeLMX*>(attribute.get()))
    readOnly->setUniqueName(uniqueName);
  else if (auto* writable = dynamic_cast<MutableConfigAttributeLMX*>(attribute.get()))
    writable->setUniqueName(uniqueName);
}

}  // namespace

namespace detail {

// A parent "root" and element "net" give the unique name "root.net", and `m_UniqueName` is passed
// on as the parent of every child built here. Of two children with the same name, the first one
// stays and later ones are dropped.
template <class Base>
void BlockCore<Base>::buildFromElement(const c_ConfigBlock& element, const std::string& parentUniqueName, Log& log,
                                       const char* unknownText, bool logDuplicates) {
  m_Name = xml::blockName(element);
  m_UniqueName = parentUniqueName + "." + m_Name;
  // Names taken so far: the block is not shared yet, so a set answers the duplicate test in linear time overall.
  std::unordered_set<std::string> attributeNames;
  std::unordered_set<std::string> blockNames;
  const std::size_t count = xml::itemCount(element);
  for (std::size_t i = 0; i < count; ++i) {
    const c_anon_StringAttribute& item = xml::itemAt(element, i);
    const int choice = xml::itemChoice(item);
    // Choices 0 to 12 each yield an attribute, 13 a nested block, and any other value is logged
    // with the number appended.
    if (choice >= 0 && choice <= 12) {
      std::shared_ptr<ConfigAttribute> attribute = xml::createAttribute(item, m_UniqueName);
      if (attributeNames.insert(attribute->getName()).second)
        m_Attributes.push_back(attribute);
      else if (logDuplicates)
        log.Get("duplicate attribute was found", logERROR);
    } else if (choice == 13) {
      // Creating the nested block runs `buildFromElement` again one level down, so unique names
      // lengthen with depth.
      const c_ConfigBlock& nested = xml::itemBlock(item);
      std::shared_ptr<ConfigBlock> block = xml::blockIsMutable(nested)
                                               ? MutableConfigBlockLMX::create(nested, m_UniqueName)
                                               : ConfigBlockLMX::create(nested, m_UniqueName);
      const std::string name = block->getName();
      if (blockNames.insert(name).second)
        m_Blocks.push_back(block);
      else if (logDuplicates)
        log.Get("duplicate config block was found" + name, logERROR);
    } else {
      log.Get(unknownText + std::to_string(choice), logERROR);
    }
  }
}

// Name and unique name are taken unchanged from the source, not rebuilt from a parent. Each child
// is cloned, so the copy shares no child with the source.
template <class Base>
void BlockCore<Base>::copyFrom(const ConfigBlock& other, Log* checked) {
  m_Name = other.getName();
  m_UniqueName = other.getUniqueName();
  std::shared_ptr<ConfigAttributeList> attributes = other.getConfigAttributes();
  // A missing attribute list stops the copy before the blocks are read; with a null `checked` log
  // this happens silently.
  if (!attributes) {
    if (checked) checked->Get("invalid attributes for config block", logERROR);
    return;
  }
  const std::size_t attributeCount = attributes->size();
  // The getter returns a fresh list, so a change to the source after this call does not alter the
  // count read above.
  for (std::size_t i = 0; i < attributeCount; ++i) m_Attributes.push_back((*attributes)[i]->clone());
  std::shared_ptr<ConfigBlockList> blocks = other.getConfigBlocks();
  if (!blocks) {
    if (checked) checked->Get("invalid blocks for config block", logERROR);
    return;
  }
  const std::size_t blockCount = blocks->size();
  for (std::size_t i = 0; i < blockCount; ++i) m_Blocks.push_back((*blocks)[i]->clone());
}

// The name is written first, then attributes, then blocks, each in stored order.
template <class Base>
void BlockCore<Base>::populateElement(c_ConfigBlock& element) const {
  xml::setBlockName(element, m_Name);
  PopulateConfigAttributeXMLVisitor attributeWriter(&element);
  m_Attributes.for_each([&](const std::shared_ptr<ConfigAttribute>& a) { attributeWriter.visitEach(a); });
  PopulateConfigBlockXMLVisitor blockWriter(&element);
  m_Blocks.for_each([&](const std::shared_ptr<ConfigBlock>& b) { blockWriter.visit(b); });
}

// The member templates are defined in this file, so both bases the two block kinds use are
// instantiated here.
template class BlockCore<ConfigBlock>;
template class BlockCore<MutableConfigBlock>;

}  // namespace detail

// ---- read-only block ----

ConfigBlockLMX::ConfigBlockLMX(const c_ConfigBlock& element, const std::string& parentUniqueName) {
  // The read-only build logs both duplicates and unknown items.
  buildFromElement(element, parentUniqueName, s_BlockLog, "Unknown attribute : ", true);
}

// Copy construction goes through `copyFrom`, so the copy's children are clones and not shared with
// `other`.
ConfigBlockLMX::ConfigBlockLMX(const ConfigBlockLMX& other) : BlockCore() { Init(other); }

ConfigBlockLMX::ConfigBlockLMX(const ConfigBlock& other) { Init(other); }

std::shared_ptr<ConfigBlock> ConfigBlockLMX::create(const c_ConfigBlock& element,
                                                    const std::string& parentUniqueName) {
  return std::make_shared<ConfigBlockLMX>(element, parentUniqueName);
}

std::shared_ptr<ConfigBlock> ConfigBlockLMX::clone() const { return std::make_shared<ConfigBlockLMX>(*this); }

// Turns any `ConfigBlock` into a read-only copy, whatever its own kind.
std::shared_ptr<ConfigBlock> ConfigBlockLMX::clone(const ConfigBlock& block) {
  return std::make_shared<ConfigBlockLMX>(block);
}

// No log is passed, so a missing list in the source leaves a partial copy without any message.
void ConfigBlockLMX::Init(const ConfigBlock& other) { copyFrom(other, nullptr); }

void ConfigBlockLMX::populate(c_ConfigBlock& element) { populateElement(element); }

// ---- mutable block ----

MutableConfigBlockLMX::MutableConfigBlockLMX(const std::string& name) : BlockCore(name, name) {}

MutableConfigBlockLMX::MutableConfigBlockLMX(const c_ConfigBlock& element, const std::string& parentUniqueName) {
  // Duplicates are dropped silently here; unknown item kinds are still logged.
  buildFromElement(element, parentUniqueName, s_MutableBlockLog, "Unknown attribute type : ", false);
}

MutableConfigBlockLMX::MutableConfigBlockLMX(const MutableConfigBlockLMX& other) : BlockCore() { Init(other); }

MutableConfigBlockLMX::MutableConfigBlockLMX(const MutableConfigBlock& other) { Init(other); }

std::shared_ptr<MutableConfigBlock> MutableConfigBlock::create(const std::string& name) {
  return MutableConfigBlockLMX::create(name);
}

std::shared_ptr<MutableConfigBlock> MutableConfigBlockLMX::create(const std::string& name) {
  return std::make_shared<MutableConfigBlockLMX>(name);
}

std::shared_ptr<ConfigBlock> MutableConfigBlockLMX::create(const c_ConfigBlock& element,
                                                           const std::string& parentUniqueName) {
  return std::make_shared<MutableConfigBlockLMX>(element, parentUniqueName);
}

std::shared_ptr<ConfigBlock> MutableConfigBlockLMX::clone() const {
  return std::make_shared<MutableConfigBlockLMX>(*this);
}

std::shared_ptr<ConfigBlock> MutableConfigBlockLMX::clone(const MutableConfigBlock& block) {
  return std::make_shared<MutableConfigBlockLMX>(block);
}

// Unlike the read-only form, a failed copy here is logged.
void MutableConfigBlockLMX::Init(const MutableConfigBlock& other) { copyFrom(other, &s_MutableBlockLog); }

void MutableConfigBlockLMX::populate(c_ConfigBlock& element) {
  populateElement(element);
  // The mark makes a later build from this element create a mutable block again.
  xml::setBlockMutable(element);
}

// The argument is copied as the read-only implementation of its kind. If the visitor leaves no
// result, nothing is added and nothing is logged.
void MutableConfigBlockLMX::addAttribute(const ConfigAttribute& attribute) {
  const std::string name = attribute.getName();
  // This first test avoids building a copy when the name is already taken.
  if (m_Attributes.has_if(MatchConfigAttribute(name))) {
    s_MutableBlockLog.Get("duplicate config attribute", logERROR);
    return;
  }
  CloneConfigAttributeVisitor cloner;
  attribute.accept(cloner);
  std::shared_ptr<ConfigAttribute> copy = cloner.result();
  if (!copy) return;
  setAttributeUniqueName(copy, m_UniqueName + "." + copy->getName());
  // The list may have changed since the test above: the final test and the append are one locked step.
  if (!m_Attributes.push_back_unless(copy, MatchConfigAttribute(name)))
    s_MutableBlockLog.Get("duplicate config attribute", logERROR);
}

// The clone must be a `MutableConfigAttributeLMX`; any other kind is refused and logged, since
// only that kind gets the new unique name.
void MutableConfigBlockLMX::addMutableAttribute(const MutableConfigAttribute& attribute) {
  const std::string name = attribute.getName();
  if (m_Attributes.has_if(MatchConfigAttribute(name))) {
    s_MutableBlockLog.Get("duplicate config attribute", logERROR);
    return;
  }
  std::shared_ptr<ConfigAttribute> copy = attribute.clone();
  auto* writable = dynamic_cast<MutableConfigAttributeLMX*>(copy.get());
  if (!writable) {
    s_MutableBlockLog.Get("invalid config attribute", logERROR);
    return;
  }
  writable->setUniqueName(m_UniqueName + "." + copy->getName());
  if (!m_Attributes.push_back_unless(copy, MatchConfigAttribute(name)))
    s_MutableBlockLog.Get("duplicate config attribute", logERROR);
}

// The copy keeps the argument's mutability: a mutable argument is stored as a mutable copy, any
// other as a read-only copy.
void MutableConfigBlockLMX::addConfigBlock(const ConfigBlock& block) {
  const std::string name = block.getName();
  if (m_Blocks.has_if(MatchConfigBlock(name))) {
    s_MutableBlockLog.Get("duplicate config block", logERROR);
    return;
  }
  std::shared_ptr<ConfigBlock> copy;
  if (auto* writable = dynamic_cast<const MutableConfigBlock*>(&block))
    copy = MutableConfigBlockLMX::clone(*writable);
  else
    copy = ConfigBlockLMX::clone(block);
  // Only the copy itself is renamed; its children keep the unique names they were cloned with.
  if (auto* readOnly = dynamic_cast<ConfigBlockLMX*>(copy.get()))
    readOnly->setUniqueName(m_UniqueName + "." + copy->getName());
  else if (auto* writableCopy = dynamic_cast<MutableConfigBlockLMX*>(copy.get()))
    writableCopy->setUniqueName(m_UniqueName + "." + copy->getName());
  if (!m_Blocks.push_back_unless(copy, MatchConfigBlock(name)))
    s_MutableBlockLog.Get("duplicate config block", logERROR);
}

// Blocks whose clone is not a `MutableConfigBlockLMX` are refused, because the copy could not be
// renamed.
void MutableConfigBlockLMX::addMutableConfigBlock(const MutableConfigBlock& block) {
  const std::string name = block.getName();
  if (m_Blocks.has_if(MatchConfigBlock(name))) {
    s_MutableBlockLog.Get("duplicate config block", logERROR);
    return;
  }
  std::shared_ptr<ConfigBlock> copy = block.clone();
  auto* writable = dynamic_cast<MutableConfigBlockLMX*>(copy.get());
  if (!writable) {
    s_MutableBlockLog.Get("invalid mutable config block", logERROR);
    return;
  }
  writable->setUniqueName(m_UniqueName + "." + copy->getName());
  if (!m_Blocks.push_back_unless(copy, MatchConfigBlock(name)))
    s_MutableBlockLog.Get("duplicate config block", logERROR);
}

void MutableConfigBlockLMX::removeAttribute(const std::string& name) {
  // Search, reset and erase under one hold of the list lock (list lock before attribute lock).
  ConfigAttributeList::Lock guard(m_Attributes.mutex());
  // An unknown name is a no-op without a log.
  std::shared_ptr<ConfigAttribute> found = m_Attributes.find_first_if(MatchConfigAttribute(name));
  if (!found) return;
  // The reset comes first, so a caller still holding the shared attribute from an earlier list
  // sees its plain name.
  resetUniqueName(found);
  m_Attributes.erase_first_if(MatchConfigAttribute(name));
}

void MutableConfigBlockLMX::removeAllAttributes() {
  ConfigAttributeList::Lock guard(m_Attributes.mutex());
  // All attributes are reset inside the same locked step as the clear, so no other thread can add
  // to the list between the two.
  m_Attributes.for_each([](const std::shared_ptr<ConfigAttribute>& attribute) { resetUniqueName(attribute); });
  m_Attributes.clear();
}

void MutableConfigBlockLMX::removeConfigBlock(const std::string& name) {
  ConfigBlockList::Lock guard(m_Blocks.mutex());
  // Removing a block mirrors removing an attribute: an unknown name does nothing, and a found
  // block is reset before it is erased.
  std::shared_ptr<ConfigBlock> found = m_Blocks.find_first_if(MatchConfigBlock(name));
  if (!found) return;
  resetUniqueName(found);
  m_Blocks.erase_first_if(MatchConfigBlock(name));
}

// Each block is reset and the list is cleared under one hold of the list lock.
void MutableConfigBlockLMX::removeAllConfigBlocks() {
  ConfigBlockList::Lock guard(m_Blocks.mutex());
  m_Blocks.for_each([](const std::shared_ptr<ConfigBlock>& block) { resetUniqueName(block); });
  m_Blocks.clear();
}

}  // namespace vexaov
