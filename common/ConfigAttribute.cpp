/*
 * Defines three things. The create factory of each mutable attribute kind forwards to the LMX type
 * of the same kind. Two helpers convert between enum text and string lists: one splits text on any
 * of three separators into trimmed entries, the other joins entries with commas. The clone
 * visitor's visit for each attribute kind stores an LMX clone of the visited attribute in
 * m_Result.
 */
#include <locale>

#include "common/ConfigAttributeLMX.h"
#include "common/ConfigBlock.h"

namespace vexaov {

#define VEXAOV_MUTABLE_FACTORY(Kind)                                                                        \
  std::shared_ptr<Mutable##Kind##Attribute> Mutable##Kind##Attribute::create(const std::string& name,      \
                                                                             bool readOnly) {               \
    return Mutable##Kind##AttributeLMX::create(name, readOnly);                                             \
  }
VEXAOV_MUTABLE_FACTORY(String)
VEXAOV_MUTABLE_FACTORY(Path)
VEXAOV_MUTABLE_FACTORY(File)
VEXAOV_MUTABLE_FACTORY(Int32)
VEXAOV_MUTABLE_FACTORY(UInt32)
VEXAOV_MUTABLE_FACTORY(Int64)
VEXAOV_MUTABLE_FACTORY(UInt64)
VEXAOV_MUTABLE_FACTORY(Addr32)
VEXAOV_MUTABLE_FACTORY(Addr64)
VEXAOV_MUTABLE_FACTORY(Float)
VEXAOV_MUTABLE_FACTORY(Double)
VEXAOV_MUTABLE_FACTORY(Bool)
VEXAOV_MUTABLE_FACTORY(Enum)
#undef VEXAOV_MUTABLE_FACTORY

namespace detail {

namespace {
// Uses a default-constructed locale, so whitespace follows the global locale. Example: "  Internal
// " gives "Internal"; an all-space text gives an empty string.
std::string trimmed(const std::string& text) {
  const std::locale locale;
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(text[begin], locale)) ++begin;
  while (end > begin && std::isspace(text[end - 1], locale)) --end;
  return text.substr(begin, end - begin);
}
}  // namespace

// Appends to `target` without clearing it. Comma, semicolon and colon all separate, so "A, B;C"
// yields "A", "B", "C". An empty text yields one empty entry, and "A," yields "A" and "".
void splitEnumText(const std::string& text, StringList& target) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t separator = text.find_first_of(",;:", start);
    if (separator == std::string::npos) {
      target.push_back(trimmed(text.substr(start)));
      return;
    }
    target.push_back(trimmed(text.substr(start, separator - start)));
    start = separator + 1;
  }
}

// Always joins with commas and adds no spaces. Passing the result to splitEnumText gives the same
// list back only when no entry holds a separator or has leading or trailing whitespace.
std::string joinEnumList(const StringList& list) {
  std::string text;
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) text += ',';
    text += list[i];
  }
  return text;
}

}  // namespace detail
}  // namespace vexaov

#define VEXAOV_CLONE_VISIT(Kind)                                                  \
  void CloneConfigAttributeVisitor::visit(const vexaov::Kind##Attribute& attribute) { \
    m_Result = vexaov::Kind##AttributeLMX::clone(attribute);                      \
  }
VEXAOV_CLONE_VISIT(String)
VEXAOV_CLONE_VISIT(Path)
VEXAOV_CLONE_VISIT(File)
VEXAOV_CLONE_VISIT(Int32)
VEXAOV_CLONE_VISIT(UInt32)
VEXAOV_CLONE_VISIT(Int64)
VEXAOV_CLONE_VISIT(UInt64)
VEXAOV_CLONE_VISIT(Addr32)
VEXAOV_CLONE_VISIT(Addr64)
VEXAOV_CLONE_VISIT(Float)
VEXAOV_CLONE_VISIT(Double)
VEXAOV_CLONE_VISIT(Bool)
VEXAOV_CLONE_VISIT(Enum)
#undef VEXAOV_CLONE_VISIT
