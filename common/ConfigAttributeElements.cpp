// Moving attribute values between the attribute classes and the element classes of the configuration XML.
#include <cctype>
#include <limits>

#include "common/ConfigAttributeLMX.h"
#include "common/ConfigBlockLMX.h"
#include "common/ConfigXmlAccess.h"
#include "common/xml/ConfigXml.h"

namespace vexaov {
namespace detail {

namespace {

// Reads an address text as the file stores it: blanks, an optional sign, an optional "0x", hexadecimal digits up to
// the first other character. An empty or blank text leaves `target` unchanged; no digit gives 0; a number too large
// for the width gives the width's largest value; a minus sign negates within the width.
template <class T>
void readAddressText(const std::string& text, T& target) {
  // Index into the text. Blanks are skipped first, and a text made only of blanks ends the read at
  // the next check.
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size()) return;
  bool negative = false;
  // At most one sign is read. A "-" records a negation that is applied after the digits; a "+" is
  // simply consumed.
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  // The prefix is skipped only when a hex digit follows it. So "0x" alone, or "0xg", reads the
  // leading "0" and stops at "x", giving 0.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])))
    i += 2;
  T value = 0;
  bool overflow = false;
  // The loop ends at the first non-hex character, so "1Fzz" reads as 0x1F and "zz" reads as 0.
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    const char c = text[i];
    // Letters are folded to lower case: 'C' gives 'c' - 'a' + 10 = 12.
    const T digit = static_cast<T>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                               : std::tolower(c) - 'a' + 10);
    // The check runs before the shift: value * 16 + digit exceeds the maximum exactly when value >
    // (max - digit) / 16. For 32 bits, "100000000" reaches value 0x10000000 with digit 0, and
    // 0x10000000 > 0xFFFFFFFF / 16 = 0x0FFFFFFF sets the flag.
    if (value > (std::numeric_limits<T>::max() - digit) / 16) overflow = true;
    // After an overflow the value keeps wrapping in the loop, but from then on only the flag is
    // used.
    value = static_cast<T>(value * 16 + digit);
  }
  // An overflowing text clamps to the largest value even when it carries a minus sign.
  if (overflow) {
    target = std::numeric_limits<T>::max();
    return;
  }
  // Negation is modulo the width: "-1" for 32 bits gives 0 - 1 = 0xFFFFFFFF.
  target = negative ? static_cast<T>(T(0) - value) : value;
}

// Writes lowercase hex with "0x" and no padding, the form readAddressText reads back.
template <class T>
std::string addressText(T value) {
  static const char digits[] = "0123456789abcdef";
  std::string reversed;
  // A do loop, so that 0 still yields one digit and becomes "0x0".
  do {
    reversed += digits[value & 0xF];
    value = static_cast<T>(value >> 4);
  } while (value != 0);
  // Digits come out lowest first and are then reversed: 0x1F gives "f1", then "0x1f".
  return "0x" + std::string(reversed.rbegin(), reversed.rend());
}

// The range child of each integer element, by element class.
#define VEXAOV_INTEGER_RANGE_ACCESS(Element, Range)                                                      \
  bool hasRange(const Element& element) { return element.isset_##Range(); }                             \
  const auto& rangeOf(const Element& element) { return element.get_##Range(); }                          \
  void assignRange(Element& element, const c_##Range& range) { element.assign_##Range(range); }          \
  c_##Range newRange(const Element&) { return c_##Range(); }
// Gives each integer element class overloads of the same four names, so IntegerAttributeCore can
// reach its range child without knowing which element class it holds.
VEXAOV_INTEGER_RANGE_ACCESS(c_Int32Attribute, Int32Range)
VEXAOV_INTEGER_RANGE_ACCESS(c_UInt32Attribute, UInt32Range)
VEXAOV_INTEGER_RANGE_ACCESS(c_Int64Attribute, Int64Range)
VEXAOV_INTEGER_RANGE_ACCESS(c_UInt64Attribute, UInt64Range)
VEXAOV_INTEGER_RANGE_ACCESS(c_Addr32Attribute, Addr32Range)
VEXAOV_INTEGER_RANGE_ACCESS(c_Addr64Attribute, Addr64Range)
#undef VEXAOV_INTEGER_RANGE_ACCESS

// Number values of integer elements are numbers; those of address elements are texts.
template <class Kind, class Source, class T>
void readNumber(const Source& text, T& target) {
  // Chosen at compile time from Kind::address, so the branch that converts the element's number
  // directly is never instantiated for address kinds.
  if constexpr (Kind::address)
    readAddressText(text, target);
  else
    target = static_cast<T>(text);
}

template <class Kind, class T>
auto numberForElement(T value) {
  // Returns a text for address kinds and the number itself otherwise, so the deduced return type
  // differs per kind.
  if constexpr (Kind::address)
    return addressText(value);
  else
    return value;
}


}  // namespace

// ---- text kinds ----

template <class Kind, bool Mutable, class Final>
TextAttributeCore<Kind, Mutable, Final>::TextAttributeCore(const Element& element,
                                                           const std::string& parentUniqueName) {
  // A parent unique name "root.net" and a name "host" give "root.net.host".
  this->m_Name = element.get_Name();
  this->m_UniqueName = parentUniqueName + "." + this->m_Name;
  m_Value = element.get_DefaultValue();
  // Without ReadOnly in the element, the flag keeps its default of false.
  if (element.isset_ReadOnly()) this->m_ReadOnly = element.get_ReadOnly();
}

template <class Kind, bool Mutable, class Final>
void TextAttributeCore<Kind, Mutable, Final>::populate(Element& element) {
  element.set_Name(this->m_Name);
  // Mutable is written only for mutable implementations, so createAttribute rebuilds the same
  // family when this element is read back.
  if (Mutable) element.set_Mutable(true);
  // ReadOnly is written only when true; an absent flag reads back as false.
  if (this->m_ReadOnly) element.set_ReadOnly(true);
  element.set_DefaultValue(m_Value);
}

// ---- integer and address kinds ----

template <class Kind, bool Mutable, class Final>
IntegerAttributeCore<Kind, Mutable, Final>::IntegerAttributeCore(const Element& element,
                                                                 const std::string& parentUniqueName) {
  this->m_Name = element.get_Name();
  this->m_UniqueName = parentUniqueName + "." + this->m_Name;
  // Address elements hold their value as text and go through readAddressText; an empty text leaves
  // the value at 0.
  readNumber<Kind>(element.get_DefaultValue(), this->m_Value);
  if (element.isset_ReadOnly()) this->m_ReadOnly = element.get_ReadOnly();
  // Bounds missing from the element keep the kind's defaults, which for Int32 is the full int32
  // range.
  if (hasRange(element)) {
    const auto& range = rangeOf(element);
    if (range.isset_MinValue()) readNumber<Kind>(range.get_MinValue(), this->m_Min);
    if (range.isset_MaxValue()) readNumber<Kind>(range.get_MaxValue(), this->m_Max);
  }
}

template <class Kind, bool Mutable, class Final>
void IntegerAttributeCore<Kind, Mutable, Final>::populate(Element& element) {
  element.set_Name(this->m_Name);
  if (Mutable) element.set_Mutable(true);
  if (this->m_ReadOnly) element.set_ReadOnly(true);
  element.set_DefaultValue(numberForElement<Kind>(this->m_Value));
  // A range child is written only when a bound differs from its default. An Int32 with min
  // -2147483648 and max 100 gets a range holding only MaxValue. A bound set explicitly to its
  // default is not written, and it reads back as that default anyway.
  if (this->m_Min == Kind::defaultMin && this->m_Max == Kind::defaultMax) return;
  auto range = newRange(element);
  if (this->m_Min != Kind::defaultMin) range.set_MinValue(numberForElement<Kind>(this->m_Min));
  if (this->m_Max != Kind::defaultMax) range.set_MaxValue(numberForElement<Kind>(this->m_Max));
  assignRange(element, range);
}

// ---- floating-point kinds ----

namespace {

// Names the float range elements and their accessors, so RealAttributeCore can use one body for
// both float and double.
struct FloatElements {
  using Range = c_FloatRange;
  using Lower = c_MinFloatValue;
  using Upper = c_MaxFloatValue;
  static bool hasRange(const c_FloatAttribute& e) { return e.isset_FloatRange(); }
  static const Range& range(const c_FloatAttribute& e) { return e.get_FloatRange(); }
  static bool hasLower(const Range& r) { return r.isset_MinFloatValue(); }
  static const Lower& lower(const Range& r) { return r.get_MinFloatValue(); }
  static bool hasUpper(const Range& r) { return r.isset_MaxFloatValue(); }
  static const Upper& upper(const Range& r) { return r.get_MaxFloatValue(); }
  static void assignLower(Range& r, const Lower& l) { r.assign_MinFloatValue(l); }
  static void assignUpper(Range& r, const Upper& u) { r.assign_MaxFloatValue(u); }
  static void assignRange(c_FloatAttribute& e, const Range& r) { e.assign_FloatRange(r); }
};

struct DoubleElements {
  using Range = c_DoubleRange;
  using Lower = c_MinDoubleValue;
  using Upper = c_MaxDoubleValue;
  static bool hasRange(const c_DoubleAttribute& e) { return e.isset_DoubleRange(); }
  static const Range& range(const c_DoubleAttribute& e) { return e.get_DoubleRange(); }
  static bool hasLower(const Range& r) { return r.isset_MinDoubleValue(); }
  static const Lower& lower(const Range& r) { return r.get_MinDoubleValue(); }
  static bool hasUpper(const Range& r) { return r.isset_MaxDoubleValue(); }
  static const Upper& upper(const Range& r) { return r.get_MaxDoubleValue(); }
  static void assignLower(Range& r, const Lower& l) { r.assign_MinDoubleValue(l); }
  static void assignUpper(Range& r, const Upper& u) { r.assign_MaxDoubleValue(u); }
  static void assignRange(c_DoubleAttribute& e, const Range& r) { e.assign_DoubleRange(r); }
};

// float selects FloatElements; every other value type selects DoubleElements.
template <class Kind>
using ElementsOf = std::conditional_t<std::is_same<typename Kind::Value, float>::value, FloatElements, DoubleElements>;

}  // namespace

template <class Kind, bool Mutable, class Final>
RealAttributeCore<Kind, Mutable, Final>::RealAttributeCore(const Element& element,
                                                           const std::string& parentUniqueName) {
  using E = ElementsOf<Kind>;
  this->m_Name = element.get_Name();
  this->m_UniqueName = parentUniqueName + "." + this->m_Name;
  this->m_Value = element.get_DefaultValue();
  if (element.isset_ReadOnly()) this->m_ReadOnly = element.get_ReadOnly();
  if (E::hasRange(element)) {
    const auto& range = E::range(element);
    // Each bound that is present replaces the kind default; its inclusive flag stays true unless
    // the element sets it.
    if (E::hasLower(range)) {
      const auto& lower = E::lower(range);
      this->m_Min = lower.get_MinValue();
      if (lower.isset_MinInclusive()) m_MinInclusive = lower.get_MinInclusive();
    }
    if (E::hasUpper(range)) {
      const auto& upper = E::upper(range);
      this->m_Max = upper.get_MaxValue();
      if (upper.isset_MaxInclusive()) m_MaxInclusive = upper.get_MaxInclusive();
    }
  }
}

template <class Kind, bool Mutable, class Final>
void RealAttributeCore<Kind, Mutable, Final>::populate(Element& element) {
  using E = ElementsOf<Kind>;
  element.set_Name(this->m_Name);
  if (Mutable) element.set_Mutable(true);
  if (this->m_ReadOnly) element.set_ReadOnly(true);
  element.set_DefaultValue(this->m_Value);
  // Exact comparison: a NaN bound counts as given.
  const bool lowerGiven = !(this->m_Min == Kind::defaultMin);
  const bool upperGiven = !(this->m_Max == Kind::defaultMax);
  // With both bounds at their defaults, no range child is written.
  if (!lowerGiven && !upperGiven) return;
  typename E::Range range;
  if (lowerGiven) {
    typename E::Lower lower;
    lower.set_MinValue(this->m_Min);
    // Only false is written, since an absent inclusive flag reads back as true.
    if (!m_MinInclusive) lower.set_MinInclusive(false);
    E::assignLower(range, lower);
  }
  if (upperGiven) {
    typename E::Upper upper;
    upper.set_MaxValue(this->m_Max);
    if (!m_MaxInclusive) upper.set_MaxInclusive(false);
    E::assignUpper(range, upper);
  }
  E::assignRange(element, range);
}

// ---- boolean kind ----

template <bool Mutable, class Final>
BoolAttributeCore<Mutable, Final>::BoolAttributeCore(const Element& element, const std::string& parentUniqueName) {
  this->m_Name = element.get_Name();
  this->m_UniqueName = parentUniqueName + "." + this->m_Name;
  m_Value = element.get_DefaultValue();
  if (element.isset_ReadOnly()) this->m_ReadOnly = element.get_ReadOnly();
  // An element without ValueDescription leaves the description empty, unlike an attribute made by
  // name, which starts with "enabled".
  if (element.isset_ValueDescription()) m_Description = element.get_ValueDescription();
}

template <bool Mutable, class Final>
void BoolAttributeCore<Mutable, Final>::populate(Element& element) {
  element.set_Name(this->m_Name);
  if (Mutable) element.set_Mutable(true);
  if (this->m_ReadOnly) element.set_ReadOnly(true);
  element.set_DefaultValue(m_Value);
  // An empty description is not written, so it reads back empty.
  if (!m_Description.empty()) element.set_ValueDescription(m_Description);
}

// ---- enumeration kind ----

template <bool Mutable, class Final>
EnumAttributeCore<Mutable, Final>::EnumAttributeCore(const Element& element, const std::string& parentUniqueName) {
  this->m_Name = element.get_Name();
  this->m_UniqueName = parentUniqueName + "." + this->m_Name;
  if (element.isset_ReadOnly()) this->m_ReadOnly = element.get_ReadOnly();
  // Both lists start empty here, so splitEnumText only appends. "a; b ,c" gives "a", "b" and "c",
  // and an empty default gives one empty item.
  splitEnumText(element.get_DefaultValue(), m_Values);
  splitEnumText(element.get_EnumValues(), m_AvailableValues);
  // Without an explicit flag, several default values mean several may be chosen.
  m_AllowMultiple = element.isset_AllowMultiple() ? element.get_AllowMultiple() : m_Values.size() > 1;
}

template <bool Mutable, class Final>
void EnumAttributeCore<Mutable, Final>::populate(Element& element) {
  element.set_Name(this->m_Name);
  if (Mutable) element.set_Mutable(true);
  if (this->m_ReadOnly) element.set_ReadOnly(true);
  // Items are joined with "," alone, so a list read from "a; b" is written back as "a,b".
  element.set_DefaultValue(joinEnumList(m_Values));
  element.set_EnumValues(joinEnumList(m_AvailableValues));
  // Written only when true. On reading back, its absence makes the flag true exactly when more
  // than one default value is stored.
  if (m_AllowMultiple) element.set_AllowMultiple(true);
}

// The member definitions above live only in this file, so every core used by a final class is
// instantiated here, one line per kind and family. A new implementation class needs its own line.
template class TextAttributeCore<StringKind, false, StringAttributeLMX>;
template class TextAttributeCore<PathKind, false, PathAttributeLMX>;
template class TextAttributeCore<FileKind, false, FileAttributeLMX>;
template class TextAttributeCore<StringKind, true, MutableStringAttributeLMX>;
template class TextAttributeCore<PathKind, true, MutablePathAttributeLMX>;
template class TextAttributeCore<FileKind, true, MutableFileAttributeLMX>;
template class IntegerAttributeCore<Int32Kind, false, Int32AttributeLMX>;
template class IntegerAttributeCore<UInt32Kind, false, UInt32AttributeLMX>;
template class IntegerAttributeCore<Int64Kind, false, Int64AttributeLMX>;
template class IntegerAttributeCore<UInt64Kind, false, UInt64AttributeLMX>;
template class IntegerAttributeCore<Addr32Kind, false, Addr32AttributeLMX>;
template class IntegerAttributeCore<Addr64Kind, false, Addr64AttributeLMX>;
template class IntegerAttributeCore<Int32Kind, true, MutableInt32AttributeLMX>;
template class IntegerAttributeCore<UInt32Kind, true, MutableUInt32AttributeLMX>;
template class IntegerAttributeCore<Int64Kind, true, MutableInt64AttributeLMX>;
template class IntegerAttributeCore<UInt64Kind, true, MutableUInt64AttributeLMX>;
template class IntegerAttributeCore<Addr32Kind, true, MutableAddr32AttributeLMX>;
template class IntegerAttributeCore<Addr64Kind, true, MutableAddr64AttributeLMX>;
template class RealAttributeCore<FloatKind, false, FloatAttributeLMX>;
template class RealAttributeCore<DoubleKind, false, DoubleAttributeLMX>;
template class RealAttributeCore<FloatKind, true, MutableFloatAttributeLMX>;
template class RealAttributeCore<DoubleKind, true, MutableDoubleAttributeLMX>;
template class BoolAttributeCore<false, BoolAttributeLMX>;
template class BoolAttributeCore<true, MutableBoolAttributeLMX>;
template class EnumAttributeCore<false, EnumAttributeLMX>;
template class EnumAttributeCore<true, MutableEnumAttributeLMX>;

}  // namespace detail

// ---- visitors ----

namespace {

// Writes `attribute` as a fresh element of its kind into a new item: through the mutable implementation's populate,
// else the read-only one's, else as an element with nothing set.
template <class Element, class MutableImpl, class ReadOnlyImpl, class Interface, class Assign>
void appendAttributeItem(c_ConfigBlock& block, Interface& attribute, Assign assign) {
  // Attribute and block children of a block are items of one choice type whatever their kind. The
  // new item is the last one, and the populated element is put into it at the end.
  block.append_anon_StringAttribute();
  c_anon_StringAttribute& item = block.back_anon_StringAttribute();
  Element element;
  if (auto* writable = dynamic_cast<MutableImpl*>(&attribute))
    writable->populate(element);
  else if (auto* readOnly = dynamic_cast<ReadOnlyImpl*>(&attribute))
    readOnly->populate(element);
  // The caller's lambda picks which choice of the item the element fills.
  assign(item, element);
}

}  // namespace

// One visit overload per kind. Each names the element, mutable and read-only classes of that kind,
// and its lambda sets the matching choice of the item.
#define VEXAOV_POPULATE_VISIT(Kind)                                                                             \
  void PopulateConfigAttributeXMLVisitor::visit(Kind##Attribute& attribute) {                                 \
    appendAttributeItem<c_##Kind##Attribute, Mutable##Kind##AttributeLMX, Kind##AttributeLMX>(                \
        *m_Element, attribute,                                                                                \
        [](c_anon_StringAttribute& item, const c_##Kind##Attribute& e) { item.assign_##Kind##Attribute(e); }); \
  }
VEXAOV_POPULATE_VISIT(String)
VEXAOV_POPULATE_VISIT(Path)
VEXAOV_POPULATE_VISIT(File)
VEXAOV_POPULATE_VISIT(Int32)
VEXAOV_POPULATE_VISIT(UInt32)
VEXAOV_POPULATE_VISIT(Int64)
VEXAOV_POPULATE_VISIT(UInt64)
VEXAOV_POPULATE_VISIT(Addr32)
VEXAOV_POPULATE_VISIT(Addr64)
VEXAOV_POPULATE_VISIT(Float)
VEXAOV_POPULATE_VISIT(Double)
VEXAOV_POPULATE_VISIT(Bool)
VEXAOV_POPULATE_VISIT(Enum)
#undef VEXAOV_POPULATE_VISIT

void PopulateConfigBlockXMLVisitor::visit(std::shared_ptr<ConfigBlock> block) {
  // The item is appended to the parent first and filled at the end, after all attributes and child
  // blocks have been written into the local element.
  m_Parent->append_anon_StringAttribute();
  c_anon_StringAttribute& item = m_Parent->back_anon_StringAttribute();
  c_ConfigBlock element;
  element.set_Name(block->getName());
  // Mutable is written only for MutableConfigBlock instances.
  if (dynamic_cast<MutableConfigBlock*>(block.get())) element.set_Mutable(true);
  // A block without an attribute list or a child list writes neither. Attributes land in the
  // element's item list before child blocks.
  if (std::shared_ptr<ConfigAttributeList> attributes = block->getConfigAttributes()) {
    PopulateConfigAttributeXMLVisitor attributeWriter(&element);
    attributes->for_each([&](const std::shared_ptr<ConfigAttribute>& a) { attributeWriter.visitEach(a); });
  }
  if (std::shared_ptr<ConfigBlockList> blocks = block->getConfigBlocks()) {
    PopulateConfigBlockXMLVisitor blockWriter(&element);
    // A child visitor bound to this element comes back into this method for each child block, so
    // the whole subtree is written.
    blocks->for_each([&](const std::shared_ptr<ConfigBlock>& b) { blockWriter.visit(b); });
  }
  item.assign_ConfigBlock(element);
}

namespace xml {

// Builds an attribute from one block item: the choice index picks the kind, and the element's
// Mutable flag picks the mutable or the read-only implementation.
std::shared_ptr<ConfigAttribute> createAttribute(const c_anon_StringAttribute& item,
                                                 const std::string& parentUniqueName) {
#define VEXAOV_CREATE_CASE(Choice, Kind)                                                  \
  case Choice: {                                                                          \
    const c_##Kind##Attribute& element = item.get_##Kind##Attribute();                    \
    if (element.isset_Mutable() && element.get_Mutable())                                 \
      return Mutable##Kind##AttributeLMX::create(element, parentUniqueName);              \
    return Kind##AttributeLMX::create(element, parentUniqueName);                         \
  }
  // Choice indexes 0 to 12 follow the kind order String, Path, File, Int32, UInt32, Int64, UInt64,
  // Addr32, Addr64, Float, Double, Bool, Enum.
  switch (item.get_choice()) {
    VEXAOV_CREATE_CASE(0, String)
    VEXAOV_CREATE_CASE(1, Path)
    VEXAOV_CREATE_CASE(2, File)
    VEXAOV_CREATE_CASE(3, Int32)
    VEXAOV_CREATE_CASE(4, UInt32)
    VEXAOV_CREATE_CASE(5, Int64)
    VEXAOV_CREATE_CASE(6, UInt64)
    VEXAOV_CREATE_CASE(7, Addr32)
    VEXAOV_CREATE_CASE(8, Addr64)
    VEXAOV_CREATE_CASE(9, Float)
    VEXAOV_CREATE_CASE(10, Double)
    VEXAOV_CREATE_CASE(11, Bool)
    VEXAOV_CREATE_CASE(12, Enum)
    default:
      // Any other choice index gives a null pointer, which callers must check.
      return nullptr;
  }
#undef VEXAOV_CREATE_CASE
}

}  // namespace xml
}  // namespace vexaov

