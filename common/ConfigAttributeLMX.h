/*
 * Implements the attribute interfaces with class templates, one core per value family (text,
 * integer and address, floating-point, boolean, enumeration), built on AttributeFields, which
 * holds the recursive lock, name, unique name and read-only flag. A Kind struct gives each core
 * its interfaces and XML element class, and for numbers also the value type and default bounds.
 * Macros derive the final read-only and mutable classes from each core, and only the mutable ones
 * add setters for bounds, flags and descriptions. Every getter and setter takes the lock. The
 * element constructors and populate, defined in the elements source, move values to and from the
 * XML elements.
 */
#pragma once
#include <cfloat>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "common/ConfigAttribute.h"

namespace vexaov {

// Element classes of the configuration XML binding.
class c_StringAttribute;
class c_PathAttribute;
class c_FileAttribute;
class c_Int32Attribute;
class c_UInt32Attribute;
class c_Int64Attribute;
class c_UInt64Attribute;
class c_Addr32Attribute;
class c_Addr64Attribute;
class c_FloatAttribute;
class c_DoubleAttribute;
class c_BoolAttribute;
class c_EnumAttribute;

class StringAttributeLMX;
class PathAttributeLMX;
class FileAttributeLMX;
class MutableStringAttributeLMX;
class MutablePathAttributeLMX;
class MutableFileAttributeLMX;

namespace detail {

// The fields and operations every attribute implementation shares: the attribute's recursive lock, the name, the
// unique name and the read-only flag. `Mutable` selects the mutable implementation mix-in.
template <class Base, bool Mutable>
class AttributeFields : public Base,
                        public std::conditional_t<Mutable, MutableConfigAttributeLMX, ConfigAttributeLMX> {
 public:
  std::string getName() const override {
    Lock guard(m_Lock);
    return m_Name;
  }
  std::string getUniqueName() const override {
    Lock guard(m_Lock);
    return m_UniqueName;
  }
  // Overrides setUniqueName of whichever mix-in the Mutable flag selected. It replaces the unique
  // name under the lock and gives no change notice.
  void setUniqueName(const std::string& uniqueName) override {
    Lock guard(m_Lock);
    m_UniqueName = uniqueName;
  }
  bool getReadOnly() const override {
    Lock guard(m_Lock);
    return m_ReadOnly;
  }

 protected:
  using Lock = std::lock_guard<std::recursive_mutex>;

  AttributeFields() = default;
  // Used by the by-name and converting constructors; the element constructors instead fill the
  // fields after default construction.
  AttributeFields(const std::string& name, const std::string& uniqueName, bool readOnly)
      : m_Name(name), m_UniqueName(uniqueName), m_ReadOnly(readOnly) {}
  // The copy gets a lock of its own; the source is read under its lock.
  AttributeFields(const AttributeFields& other) : ConfigAttribute(), Base() {
    Lock guard(other.m_Lock);
    m_Name = other.m_Name;
    m_UniqueName = other.m_UniqueName;
    m_ReadOnly = other.m_ReadOnly;
  }
  // Assignment is removed; copies are made only by construction, as clone does.
  AttributeFields& operator=(const AttributeFields&) = delete;

  // Change notice of the mutable value setters, given with the lock held. An attribute that no shared pointer owns
  // is still changed; the notice then carries an empty pointer.
  void changed() {
    // The read-only family compiles this to nothing, so its setValue gives no notice.
    if constexpr (Mutable) this->notifyChange(this->weak_from_this().lock());
  }

  // Recursive because accept holds it during the visit while a visitor calls the locked getters of
  // the same attribute on the same thread; a plain mutex would block there.
  mutable std::recursive_mutex m_Lock;
  // No setter changes it after construction, unlike the unique name.
  std::string m_Name;
  // Empty for attributes made by name, except Bool; the element constructors build it from the
  // parent's unique name.
  std::string m_UniqueName;
  // False by default; the element constructors overwrite it only when the element sets ReadOnly.
  bool m_ReadOnly = false;
};

// StringKind with Mutable true gives AttributeFields<MutableStringAttribute, true>, which also
// derives from MutableConfigAttributeLMX. With false it gives AttributeFields<StringAttribute,
// false>, which derives from ConfigAttributeLMX.
template <class Kind, bool Mutable>
using AttributeBase = AttributeFields<std::conditional_t<Mutable, typename Kind::MutableInterface,
                                                         typename Kind::Interface>,
                                      Mutable>;

// Dispatches to the visit overload of the kind, holding the attribute lock across the visit.
#define VEXAOV_ATTRIBUTE_ACCEPT(Interface)                  \
  void accept(ConfigAttributeVisitor& visitor) override {   \
    typename Fields::Lock guard(this->m_Lock);              \
    visitor.visit(static_cast<Interface&>(*this));          \
  }                                                         \
  void accept(ConstConfigAttributeVisitor& visitor) const override { \
    typename Fields::Lock guard(this->m_Lock);              \
    visitor.visit(static_cast<const Interface&>(*this));    \
  }                                                         \
  std::shared_ptr<ConfigAttribute> clone() const override { \
    return std::make_shared<Final>(static_cast<const Final&>(*this)); \
  }

// ---- text kinds ----

struct StringKind {
  using Interface = StringAttribute;
  using MutableInterface = MutableStringAttribute;
  using Element = c_StringAttribute;
};
// Each Kind struct ties one kind's read interface, mutable interface and XML element class
// together for the templates below.
struct PathKind {
  using Interface = PathAttribute;
  using MutableInterface = MutablePathAttribute;
  using Element = c_PathAttribute;
};
struct FileKind {
  using Interface = FileAttribute;
  using MutableInterface = MutableFileAttribute;
  using Element = c_FileAttribute;
};

// Core of the String, Path and File attributes: one text value beside the shared fields.
template <class Kind, bool Mutable, class Final>
class TextAttributeCore : public AttributeBase<Kind, Mutable> {
  using Fields = AttributeBase<Kind, Mutable>;

 public:
  using Element = typename Kind::Element;

  // Defined in the elements source; it reads the name, default value and ReadOnly, and builds the
  // unique name from the parent's.
  TextAttributeCore(const Element& element, const std::string& parentUniqueName);
  // The unique name starts empty until setUniqueName is called.
  TextAttributeCore(const std::string& name, bool readOnly) : Fields(name, std::string(), readOnly) {}
  // Used by the static clone of the read-only classes to copy any attribute of the kind through
  // its interface. Each getter called there takes the other's lock separately.
  explicit TextAttributeCore(const typename Kind::Interface& other)
      : Fields(other.getName(), other.getUniqueName(), other.getReadOnly()), m_Value(other.getValue(false)) {}
  // Fields(other) reads the shared fields under the source lock; the value is then read under that
  // lock again.
  TextAttributeCore(const TextAttributeCore& other) : Fields(other) {
    typename Fields::Lock guard(other.m_Lock);
    m_Value = other.m_Value;
  }

  // The result is owned by a shared pointer from the start, so the change notice of a mutable
  // result carries the attribute.
  static std::shared_ptr<Final> create(const Element& element, const std::string& parentUniqueName) {
    return std::shared_ptr<Final>(new Final(element, parentUniqueName));
  }

  std::string getValue(bool) const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_Value;
  }
  // Replaces the text under the lock; the change notice follows while the lock is still held.
  void setValue(const std::string& value) override {
    typename Fields::Lock guard(this->m_Lock);
    m_Value = value;
    this->changed();
  }
  // Path and File attributes cast to their own interface here, so the Path and File visitor
  // overloads run.
  VEXAOV_ATTRIBUTE_ACCEPT(typename Kind::Interface)
  virtual void populate(Element& element);

 protected:
  std::string m_Value;
};

// ---- integer and address kinds ----

template <class T, class I, class MI, class E, T MinDefault, T MaxDefault, bool Address>
struct IntegerKindOf {
  using Value = T;
  using Interface = I;
  using MutableInterface = MI;
  using Element = E;
  // Written to the XML range only when a bound differs from these.
  static constexpr T defaultMin = MinDefault;
  static constexpr T defaultMax = MaxDefault;
  // True for Addr32 and Addr64. Their XML values are hex texts, read by readAddressText and
  // written by addressText.
  static constexpr bool address = Address;
};
using Int32Kind = IntegerKindOf<std::int32_t, Int32Attribute, MutableInt32Attribute, c_Int32Attribute,
                                std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                false>;
using UInt32Kind = IntegerKindOf<std::uint32_t, UInt32Attribute, MutableUInt32Attribute, c_UInt32Attribute, 0u,
                                 std::numeric_limits<std::uint32_t>::max(), false>;
using Int64Kind = IntegerKindOf<std::int64_t, Int64Attribute, MutableInt64Attribute, c_Int64Attribute,
                                std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                false>;
// The UInt64 and Addr64 default maxima are the largest signed 64-bit value, as the file format has them.
using UInt64Kind = IntegerKindOf<std::uint64_t, UInt64Attribute, MutableUInt64Attribute, c_UInt64Attribute, 0u,
                                 0x7FFFFFFFFFFFFFFFull, false>;
using Addr32Kind = IntegerKindOf<std::uint32_t, Addr32Attribute, MutableAddr32Attribute, c_Addr32Attribute, 0u,
                                 0xFFFFFFFFu, true>;
using Addr64Kind = IntegerKindOf<std::uint64_t, Addr64Attribute, MutableAddr64Attribute, c_Addr64Attribute, 0u,
                                 0x7FFFFFFFFFFFFFFFull, true>;

// The value and its bounds that the integer, address and floating-point kinds share; Kind gives the value type
// and the default bounds.
template <class Kind, bool Mutable, class Final>
class RangedAttributeCore : public AttributeBase<Kind, Mutable> {
 protected:
  using Fields = AttributeBase<Kind, Mutable>;

 public:
  using T = typename Kind::Value;
  using Element = typename Kind::Element;

  // Starts with value 0 and the bounds at Kind's defaults.
  RangedAttributeCore(const std::string& name, bool readOnly) : Fields(name, std::string(), readOnly) {}
  // Copies the value and bounds through the other's interface getters. The real kinds add the
  // inclusive flags in their own converting constructor.
  explicit RangedAttributeCore(const typename Kind::Interface& other)
      : Fields(other.getName(), other.getUniqueName(), other.getReadOnly()),
        m_Value(other.getValue()),
        m_Min(other.getMin()),
        m_Max(other.getMax()) {}
  RangedAttributeCore(const RangedAttributeCore& other) : Fields(other) {
    typename Fields::Lock guard(other.m_Lock);
    m_Value = other.m_Value;
    m_Min = other.m_Min;
    m_Max = other.m_Max;
  }

  // Final must have a constructor taking the element; IntegerAttributeCore and RealAttributeCore
  // declare it, and the elements source defines it.
  static std::shared_ptr<Final> create(const Element& element, const std::string& parentUniqueName) {
    return std::shared_ptr<Final>(new Final(element, parentUniqueName));
  }

  T getValue() const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_Value;
  }
  void setValue(T value) override {
    typename Fields::Lock guard(this->m_Lock);
    m_Value = value;
    this->changed();
  }
  // Returns Kind::defaultMin unless an element range or setMin changed it; for Int32 that is
  // -2147483648.
  T getMin() const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_Min;
  }
  T getMax() const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_Max;
  }
  // Expands accept for Kind's interface, so an Addr32 attribute reaches visit(Addr32Attribute&)
  // and not visit(UInt32Attribute&).
  VEXAOV_ATTRIBUTE_ACCEPT(typename Kind::Interface)

 protected:
  // The element constructors of the kinds fill the fields.
  RangedAttributeCore() = default;

  // Starts at 0 for every kind until an element or setValue changes it.
  T m_Value = 0;
  // Int32 starts at -2147483648, UInt32 at 0, and float at its smallest positive normal number.
  T m_Min = Kind::defaultMin;
  T m_Max = Kind::defaultMax;
};

// Adds the element constructor and populate to the ranged core for the integer and address kinds.
template <class Kind, bool Mutable, class Final>
class IntegerAttributeCore : public RangedAttributeCore<Kind, Mutable, Final> {
  using Ranged = RangedAttributeCore<Kind, Mutable, Final>;

 public:
  using typename Ranged::Element;

  // Defined in the elements source, where address elements are parsed from hex text.
  IntegerAttributeCore(const Element& element, const std::string& parentUniqueName);
  using Ranged::Ranged;
  // Defaulted, so it forwards to RangedAttributeCore's copy constructor, which locks the source.
  IntegerAttributeCore(const IntegerAttributeCore& other) = default;
  // Defined in the elements source. It writes the name, flags and value, and adds a range child
  // only for non-default bounds.
  virtual void populate(Element& element);
};

// ---- floating-point kinds ----

template <class T, class I, class MI, class E>
struct RealKindOf {
  using Value = T;
  using Interface = I;
  using MutableInterface = MI;
  using Element = E;
  // The smallest positive normal number, not the lowest one, and the largest finite number.
  static constexpr T defaultMin = std::numeric_limits<T>::min();
  static constexpr T defaultMax = std::numeric_limits<T>::max();
};
using FloatKind = RealKindOf<float, FloatAttribute, MutableFloatAttribute, c_FloatAttribute>;
using DoubleKind = RealKindOf<double, DoubleAttribute, MutableDoubleAttribute, c_DoubleAttribute>;

// Adds the inclusive flags of both bounds to the ranged core for float and double.
template <class Kind, bool Mutable, class Final>
class RealAttributeCore : public RangedAttributeCore<Kind, Mutable, Final> {
  using Ranged = RangedAttributeCore<Kind, Mutable, Final>;
  using typename Ranged::Fields;

 public:
  using typename Ranged::Element;

  // Defined in the elements source. It reads the bounds from the kind's range elements, and reads
  // each inclusive flag only when present.
  RealAttributeCore(const Element& element, const std::string& parentUniqueName);
  // Starts with both bounds at the kind defaults and both inclusive flags true.
  RealAttributeCore(const std::string& name, bool readOnly) : Ranged(name, readOnly) {}
  // Ranged(other) copies the value and bounds; the flags come from the interface getters.
  explicit RealAttributeCore(const typename Kind::Interface& other)
      : Ranged(other), m_MinInclusive(other.inclusiveMin()), m_MaxInclusive(other.inclusiveMax()) {}
  RealAttributeCore(const RealAttributeCore& other) : Ranged(other) {
    typename Fields::Lock guard(other.m_Lock);
    m_MinInclusive = other.m_MinInclusive;
    m_MaxInclusive = other.m_MaxInclusive;
  }

  bool inclusiveMin() const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_MinInclusive;
  }
  bool inclusiveMax() const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_MaxInclusive;
  }
  virtual void populate(Element& element);

 protected:
  // True by default; populate writes an inclusive flag only when it is false.
  bool m_MinInclusive = true;
  bool m_MaxInclusive = true;
};

// ---- boolean kind ----

struct BoolKind {
  using Interface = BoolAttribute;
  using MutableInterface = MutableBoolAttribute;
  using Element = c_BoolAttribute;
};

// Core of the boolean kind: the flag and its description text.
template <bool Mutable, class Final>
class BoolAttributeCore : public AttributeBase<BoolKind, Mutable> {
  using Fields = AttributeBase<BoolKind, Mutable>;

 public:
  using Element = c_BoolAttribute;

  BoolAttributeCore(const Element& element, const std::string& parentUniqueName);
  // Made by name: the unique name starts as the name and the description as "enabled".
  BoolAttributeCore(const std::string& name, bool readOnly) : Fields(name, name, readOnly), m_Description("enabled") {}
  // Copies the value and description through the other's interface, as the read-only static clone
  // uses it.
  explicit BoolAttributeCore(const BoolAttribute& other)
      : Fields(other.getName(), other.getUniqueName(), other.getReadOnly()),
        m_Value(other.getValue()),
        m_Description(other.getValueDescription()) {}
  BoolAttributeCore(const BoolAttributeCore& other) : Fields(other) {
    typename Fields::Lock guard(other.m_Lock);
    m_Value = other.m_Value;
    m_Description = other.m_Description;
  }

  static std::shared_ptr<Final> create(const Element& element, const std::string& parentUniqueName) {
    return std::shared_ptr<Final>(new Final(element, parentUniqueName));
  }

  bool getValue() const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_Value;
  }
  void setValue(bool value) override {
    typename Fields::Lock guard(this->m_Lock);
    m_Value = value;
    this->changed();
  }
  std::string getValueDescription() const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_Description;
  }
  VEXAOV_ATTRIBUTE_ACCEPT(BoolAttribute)
  virtual void populate(Element& element);

 protected:
  bool m_Value = false;
  std::string m_Description;
};

// ---- enumeration kind ----

struct EnumKind {
  using Interface = EnumAttribute;
  using MutableInterface = MutableEnumAttribute;
  using Element = c_EnumAttribute;
};

// Cuts a list text at every ",", ";" and ":" and trims white space around each item; empty items are kept and
// an empty text gives one empty item.
void splitEnumText(const std::string& text, StringList& target);
// The items joined by "," alone.
std::string joinEnumList(const StringList& list);

// Every list operation holds the attribute lock, so values are read and replaced as one step.
template <bool Mutable, class Final>
class EnumAttributeCore : public AttributeBase<EnumKind, Mutable> {
  using Fields = AttributeBase<EnumKind, Mutable>;

 public:
  using Element = c_EnumAttribute;

  // Defined in the elements source; it fills both lists from their element texts.
  EnumAttributeCore(const Element& element, const std::string& parentUniqueName);
  // Both lists start empty and allowMultiple starts false.
  EnumAttributeCore(const std::string& name, bool readOnly) : Fields(name, std::string(), readOnly) {}
  // Appends from snapshots of the other's lists; each getter called there returns a new list built
  // under the other's lock.
  explicit EnumAttributeCore(const EnumAttribute& other)
      : Fields(other.getName(), other.getUniqueName(), other.getReadOnly()), m_AllowMultiple(other.allowMultiple()) {
    copyInto(*other.getValues(), m_Values);
    copyInto(*other.getAvailableValues(), m_AvailableValues);
  }
  EnumAttributeCore(const EnumAttributeCore& other)
      : Fields(other), m_Values(other.m_Values), m_AvailableValues(other.m_AvailableValues) {
    typename Fields::Lock guard(other.m_Lock);
    m_AllowMultiple = other.m_AllowMultiple;
  }

  static std::shared_ptr<Final> create(const Element& element, const std::string& parentUniqueName) {
    return std::shared_ptr<Final>(new Final(element, parentUniqueName));
  }

  // A new list object built from the stored one under the lock, so callers iterate it without
  // holding the attribute lock.
  std::shared_ptr<StringList> getAvailableValues() const override {
    typename Fields::Lock guard(this->m_Lock);
    return std::make_shared<StringList>(m_AvailableValues);
  }
  bool allowMultiple() const override {
    typename Fields::Lock guard(this->m_Lock);
    return m_AllowMultiple;
  }
  // Same as getAvailableValues, for the chosen values.
  std::shared_ptr<StringList> getValues() const override {
    typename Fields::Lock guard(this->m_Lock);
    return std::make_shared<StringList>(m_Values);
  }
  // Clearing first is needed because splitEnumText appends: setting "x, y" after "a" leaves "x"
  // and "y".
  void setValues(const std::string& values) override {
    typename Fields::Lock guard(this->m_Lock);
    m_Values.clear();
    splitEnumText(values, m_Values);
    this->changed();
  }
  // Cleared first because copyInto appends.
  void setValues(const StringList& values) override {
    typename Fields::Lock guard(this->m_Lock);
    m_Values.clear();
    copyInto(values, m_Values);
    this->changed();
  }
  VEXAOV_ATTRIBUTE_ACCEPT(EnumAttribute)
  virtual void populate(Element& element);

 protected:
  // Appends each item of a snapshot of source without clearing target; every caller either clears
  // first or starts from an empty list.
  static void copyInto(const StringList& source, StringList& target) {
    for (const std::string& item : source.snapshot()) target.push_back(item);
  }

  bool m_AllowMultiple = false;
  StringList m_Values;
  // Available values; setAvailableValues on the mutable class clears m_Values along with them.
  StringList m_AvailableValues;
};

#undef VEXAOV_ATTRIBUTE_ACCEPT

}  // namespace detail

// ---- the 26 implementation classes ----

// Read-only implementations: built from an element whose "Mutable" is absent or false, or copied from any
// attribute of the kind by the static `clone`.
#define VEXAOV_READONLY_ATTRIBUTE(Class, Interface, ...)          \
  class Class final : public __VA_ARGS__ {                        \
    using Core = __VA_ARGS__;                                     \
                                                                  \
   public:                                                        \
    using Core::Core;                                             \
    using Core::clone;                                            \
    Class(const Class&) = default;                                \
    static std::shared_ptr<Class> clone(const Interface& other) { \
      return std::make_shared<Class>(other);                      \
    }                                                             \
  };

// Mutable implementations: built from an element whose "Mutable" is true, or made by name in code.
#define VEXAOV_MUTABLE_ATTRIBUTE_COMMON(Class)                                    \
  using Core::Core;                                                               \
  Class(const Class&) = default;                                                  \
  static std::shared_ptr<Class> create(const std::string& name, bool readOnly) {  \
    return std::make_shared<Class>(name, readOnly);                               \
  }                                                                               \
  using Core::create;                                                             \
  void setReadOnly(bool readOnly) override {                                      \
    Lock guard(this->m_Lock);                                                     \
    this->m_ReadOnly = readOnly;                                                  \
  }

// Mutable class for a text kind: only the common members are added, since its value setter lives
// in the core.
#define VEXAOV_MUTABLE_PLAIN_ATTRIBUTE(Class, ...) \
  class Class final : public __VA_ARGS__ {         \
    using Core = __VA_ARGS__;                      \
    using Lock = std::lock_guard<std::recursive_mutex>; \
                                                   \
   public:                                         \
    VEXAOV_MUTABLE_ATTRIBUTE_COMMON(Class)         \
  };

// Mutable class for an integer or address kind. The bound setters store the new bound under the
// lock without comparing it with the value or with the other bound, and they give no change
// notice.
#define VEXAOV_MUTABLE_INTEGER_ATTRIBUTE(Class, T, ...) \
  class Class final : public __VA_ARGS__ {              \
    using Core = __VA_ARGS__;                           \
    using Lock = std::lock_guard<std::recursive_mutex>; \
                                                        \
   public:                                              \
    VEXAOV_MUTABLE_ATTRIBUTE_COMMON(Class)              \
    void setMin(T value) override {                     \
      Lock guard(this->m_Lock);                         \
      this->m_Min = value;                              \
    }                                                   \
    void setMax(T value) override {                     \
      Lock guard(this->m_Lock);                         \
      this->m_Max = value;                              \
    }                                                   \
  };

// Same for float and double, with setters for both inclusive flags.
#define VEXAOV_MUTABLE_REAL_ATTRIBUTE(Class, T, ...)    \
  class Class final : public __VA_ARGS__ {              \
    using Core = __VA_ARGS__;                           \
    using Lock = std::lock_guard<std::recursive_mutex>; \
                                                        \
   public:                                              \
    VEXAOV_MUTABLE_ATTRIBUTE_COMMON(Class)              \
    void setMin(T value) override {                     \
      Lock guard(this->m_Lock);                         \
      this->m_Min = value;                              \
    }                                                   \
    void setInclusiveMin(bool inclusive) override {     \
      Lock guard(this->m_Lock);                         \
      this->m_MinInclusive = inclusive;                 \
    }                                                   \
    void setMax(T value) override {                     \
      Lock guard(this->m_Lock);                         \
      this->m_Max = value;                              \
    }                                                   \
    void setInclusiveMax(bool inclusive) override {     \
      Lock guard(this->m_Lock);                         \
      this->m_MaxInclusive = inclusive;                 \
    }                                                   \
  };

// Read-only text classes. Their static clone(const Interface&) copies any attribute of the kind,
// while the inherited clone() copies this exact class.
VEXAOV_READONLY_ATTRIBUTE(StringAttributeLMX, StringAttribute,
                          detail::TextAttributeCore<detail::StringKind, false, StringAttributeLMX>)
VEXAOV_READONLY_ATTRIBUTE(PathAttributeLMX, PathAttribute,
                          detail::TextAttributeCore<detail::PathKind, false, PathAttributeLMX>)
VEXAOV_READONLY_ATTRIBUTE(FileAttributeLMX, FileAttribute,
                          detail::TextAttributeCore<detail::FileKind, false, FileAttributeLMX>)
VEXAOV_MUTABLE_PLAIN_ATTRIBUTE(MutableStringAttributeLMX,
                               detail::TextAttributeCore<detail::StringKind, true, MutableStringAttributeLMX>)
VEXAOV_MUTABLE_PLAIN_ATTRIBUTE(MutablePathAttributeLMX,
                               detail::TextAttributeCore<detail::PathKind, true, MutablePathAttributeLMX>)
VEXAOV_MUTABLE_PLAIN_ATTRIBUTE(MutableFileAttributeLMX,
                               detail::TextAttributeCore<detail::FileKind, true, MutableFileAttributeLMX>)

class Int32AttributeLMX;
class UInt32AttributeLMX;
class Int64AttributeLMX;
class UInt64AttributeLMX;
class Addr32AttributeLMX;
class Addr64AttributeLMX;
class MutableInt32AttributeLMX;
class MutableUInt32AttributeLMX;
class MutableInt64AttributeLMX;
class MutableUInt64AttributeLMX;
class MutableAddr32AttributeLMX;
class MutableAddr64AttributeLMX;

// Read-only integer and address classes. Each class passes itself as Final, so the core's create
// and clone build this class.
VEXAOV_READONLY_ATTRIBUTE(Int32AttributeLMX, Int32Attribute,
                          detail::IntegerAttributeCore<detail::Int32Kind, false, Int32AttributeLMX>)
VEXAOV_READONLY_ATTRIBUTE(UInt32AttributeLMX, UInt32Attribute,
                          detail::IntegerAttributeCore<detail::UInt32Kind, false, UInt32AttributeLMX>)
VEXAOV_READONLY_ATTRIBUTE(Int64AttributeLMX, Int64Attribute,
                          detail::IntegerAttributeCore<detail::Int64Kind, false, Int64AttributeLMX>)
VEXAOV_READONLY_ATTRIBUTE(UInt64AttributeLMX, UInt64Attribute,
                          detail::IntegerAttributeCore<detail::UInt64Kind, false, UInt64AttributeLMX>)
VEXAOV_READONLY_ATTRIBUTE(Addr32AttributeLMX, Addr32Attribute,
                          detail::IntegerAttributeCore<detail::Addr32Kind, false, Addr32AttributeLMX>)
VEXAOV_READONLY_ATTRIBUTE(Addr64AttributeLMX, Addr64Attribute,
                          detail::IntegerAttributeCore<detail::Addr64Kind, false, Addr64AttributeLMX>)
VEXAOV_MUTABLE_INTEGER_ATTRIBUTE(MutableInt32AttributeLMX, std::int32_t,
                                 detail::IntegerAttributeCore<detail::Int32Kind, true, MutableInt32AttributeLMX>)
VEXAOV_MUTABLE_INTEGER_ATTRIBUTE(MutableUInt32AttributeLMX, std::uint32_t,
                                 detail::IntegerAttributeCore<detail::UInt32Kind, true, MutableUInt32AttributeLMX>)
VEXAOV_MUTABLE_INTEGER_ATTRIBUTE(MutableInt64AttributeLMX, std::int64_t,
                                 detail::IntegerAttributeCore<detail::Int64Kind, true, MutableInt64AttributeLMX>)
VEXAOV_MUTABLE_INTEGER_ATTRIBUTE(MutableUInt64AttributeLMX, std::uint64_t,
                                 detail::IntegerAttributeCore<detail::UInt64Kind, true, MutableUInt64AttributeLMX>)
VEXAOV_MUTABLE_INTEGER_ATTRIBUTE(MutableAddr32AttributeLMX, std::uint32_t,
                                 detail::IntegerAttributeCore<detail::Addr32Kind, true, MutableAddr32AttributeLMX>)
VEXAOV_MUTABLE_INTEGER_ATTRIBUTE(MutableAddr64AttributeLMX, std::uint64_t,
                                 detail::IntegerAttributeCore<detail::Addr64Kind, true, MutableAddr64AttributeLMX>)

class FloatAttributeLMX;
class DoubleAttributeLMX;
class MutableFloatAttributeLMX;
class MutableDoubleAttributeLMX;

// Float and double classes; the mutable ones get inclusive-flag setters from
// VEXAOV_MUTABLE_REAL_ATTRIBUTE.
VEXAOV_READONLY_ATTRIBUTE(FloatAttributeLMX, FloatAttribute,
                          detail::RealAttributeCore<detail::FloatKind, false, FloatAttributeLMX>)
VEXAOV_READONLY_ATTRIBUTE(DoubleAttributeLMX, DoubleAttribute,
                          detail::RealAttributeCore<detail::DoubleKind, false, DoubleAttributeLMX>)
VEXAOV_MUTABLE_REAL_ATTRIBUTE(MutableFloatAttributeLMX, float,
                              detail::RealAttributeCore<detail::FloatKind, true, MutableFloatAttributeLMX>)
VEXAOV_MUTABLE_REAL_ATTRIBUTE(MutableDoubleAttributeLMX, double,
                              detail::RealAttributeCore<detail::DoubleKind, true, MutableDoubleAttributeLMX>)

class BoolAttributeLMX;
class MutableBoolAttributeLMX;

// Read-only boolean class. It inherits the core's by-name constructor, but only the mutable class
// offers a static create by name.
VEXAOV_READONLY_ATTRIBUTE(BoolAttributeLMX, BoolAttribute, detail::BoolAttributeCore<false, BoolAttributeLMX>)

class MutableBoolAttributeLMX final : public detail::BoolAttributeCore<true, MutableBoolAttributeLMX> {
  using Core = detail::BoolAttributeCore<true, MutableBoolAttributeLMX>;
  using Lock = std::lock_guard<std::recursive_mutex>;

 public:
  // Also brings in create by name, which sets the description to "enabled" and the unique name to
  // the name.
  VEXAOV_MUTABLE_ATTRIBUTE_COMMON(MutableBoolAttributeLMX)
  void setValueDescription(const std::string& description) override {
    // A description change gives no change notice.
    Lock guard(m_Lock);
    m_Description = description;
  }
};

class EnumAttributeLMX;
class MutableEnumAttributeLMX;

// Read-only enum class: it has no setters for the available values or the multiple flag, only
// setValues from the interface.
VEXAOV_READONLY_ATTRIBUTE(EnumAttributeLMX, EnumAttribute, detail::EnumAttributeCore<false, EnumAttributeLMX>)

class MutableEnumAttributeLMX final : public detail::EnumAttributeCore<true, MutableEnumAttributeLMX> {
  using Core = detail::EnumAttributeCore<true, MutableEnumAttributeLMX>;
  using Lock = std::lock_guard<std::recursive_mutex>;

 public:
  // Also brings in create by name, which starts with both lists empty.
  VEXAOV_MUTABLE_ATTRIBUTE_COMMON(MutableEnumAttributeLMX)
  void setAvailableValues(const StringList& values) override {
    // Both clears and the copy happen under one hold of the lock.
    Lock guard(m_Lock);
    // After the call, getValues returns an empty list until setValues runs again.
    m_Values.clear();
    m_AvailableValues.clear();
    copyInto(values, m_AvailableValues);
  }
  // Same as above for a text, which is split at ",", ";" and ":" as splitEnumText does.
  void setAvailableValues(const std::string& values) override {
    Lock guard(m_Lock);
    m_Values.clear();
    m_AvailableValues.clear();
    detail::splitEnumText(values, m_AvailableValues);
  }
  void setAllowMultiple(bool allow) override {
    Lock guard(m_Lock);
    m_AllowMultiple = allow;
  }
};

#undef VEXAOV_READONLY_ATTRIBUTE
#undef VEXAOV_MUTABLE_ATTRIBUTE_COMMON
#undef VEXAOV_MUTABLE_PLAIN_ATTRIBUTE
#undef VEXAOV_MUTABLE_INTEGER_ATTRIBUTE
#undef VEXAOV_MUTABLE_REAL_ATTRIBUTE

}  // namespace vexaov
