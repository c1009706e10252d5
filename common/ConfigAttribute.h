/*
 * Declares the abstract interfaces for typed configuration attributes. A common base carries the
 * name, unique name, read-only flag, cloning and visitor dispatch. Each value kind adds a read
 * interface, and a mutable interface per kind adds value setters, bound setters and a static
 * factory by name. Path and File derive from the String interface, and Addr32 and Addr64 from the
 * unsigned integer ones, so code that only needs the value can treat them alike while the visitors
 * below still tell them apart. Implementations reach a shared pointer to themselves through the
 * enable_shared_from_this base when they report a change.
 */
#pragma once
#include <boost/core/noncopyable.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "common/LockGuardedContainers.h"

namespace vexaov {

// Declared ahead because accept takes them before their classes are defined at the end of this
// header.
class ConfigAttributeVisitor;
class ConstConfigAttributeVisitor;

// The typed leaf of a configuration: a name, a unique (dotted) name, a read-only flag and a value of one of
// thirteen kinds. Users look an attribute up by name and cast it to the kind interface they expect.
class ConfigAttribute : public std::enable_shared_from_this<ConfigAttribute> {
 public:
  // Implementations return a new shared object of their own final class, copy-constructed from
  // this one.
  virtual std::shared_ptr<ConfigAttribute> clone() const = 0;
  virtual std::string getName() const = 0;
  // The implementations built from an XML element form it from the parent's unique name, a ".",
  // and the name.
  virtual std::string getUniqueName() const = 0;
  // Set from the element's ReadOnly or given at creation; the value setters of the implementations
  // do not consult it.
  virtual bool getReadOnly() const = 0;
  // Implementations hold their recursive lock for the whole call and pass themselves cast to their
  // kind interface, so exactly one visitor overload runs.
  virtual void accept(ConfigAttributeVisitor& visitor) = 0;
  virtual void accept(ConstConfigAttributeVisitor& visitor) const = 0;
  virtual ~ConfigAttribute() = default;
};

// ---- kind interfaces ----

class StringAttribute : public virtual ConfigAttribute {
 public:
  // The flag does not change the result.
  virtual std::string getValue(bool expand) const = 0;
  // On mutable implementations the new text also goes to the change hook; read-only
  // implementations store it the same way without any notice.
  virtual void setValue(const std::string& value) = 0;
  ~StringAttribute() override = default;
};
// Deriving from StringAttribute means a Path or File attribute also answers to StringAttribute
// casts; only the visitor overloads keep the three apart.
class PathAttribute : public StringAttribute {};
class FileAttribute : public StringAttribute {};

class Int32Attribute : public virtual ConfigAttribute {
 public:
  virtual std::int32_t getValue() const = 0;
  virtual void setValue(std::int32_t value) = 0;
  // Read from the element's range child, else the kind's default; setValue does not compare the
  // value against them.
  virtual std::int32_t getMin() const = 0;
  virtual std::int32_t getMax() const = 0;
  ~Int32Attribute() override = default;
};
class UInt32Attribute : public virtual ConfigAttribute {
 public:
  virtual std::uint32_t getValue() const = 0;
  virtual void setValue(std::uint32_t value) = 0;
  virtual std::uint32_t getMin() const = 0;
  virtual std::uint32_t getMax() const = 0;
  ~UInt32Attribute() override = default;
};
class Int64Attribute : public virtual ConfigAttribute {
 public:
  virtual std::int64_t getValue() const = 0;
  virtual void setValue(std::int64_t value) = 0;
  virtual std::int64_t getMin() const = 0;
  virtual std::int64_t getMax() const = 0;
  ~Int64Attribute() override = default;
};
class UInt64Attribute : public virtual ConfigAttribute {
 public:
  virtual std::uint64_t getValue() const = 0;
  virtual void setValue(std::uint64_t value) = 0;
  virtual std::uint64_t getMin() const = 0;
  virtual std::uint64_t getMax() const = 0;
  ~UInt64Attribute() override = default;
};
// Address kinds are unsigned integers in memory; only their text form in a file differs.
class Addr32Attribute : public UInt32Attribute {};
class Addr64Attribute : public UInt64Attribute {};

class FloatAttribute : public virtual ConfigAttribute {
 public:
  virtual float getValue() const = 0;
  virtual void setValue(float value) = 0;
  virtual float getMin() const = 0;
  // True unless the element's MinInclusive or setInclusiveMin makes it false.
  virtual bool inclusiveMin() const = 0;
  virtual float getMax() const = 0;
  virtual bool inclusiveMax() const = 0;
  ~FloatAttribute() override = default;
};
class DoubleAttribute : public virtual ConfigAttribute {
 public:
  virtual double getValue() const = 0;
  virtual void setValue(double value) = 0;
  virtual double getMin() const = 0;
  virtual bool inclusiveMin() const = 0;
  virtual double getMax() const = 0;
  virtual bool inclusiveMax() const = 0;
  ~DoubleAttribute() override = default;
};

class BoolAttribute : public virtual ConfigAttribute {
 public:
  virtual bool getValue() const = 0;
  virtual void setValue(bool value) = 0;
  // Text stored beside the flag: "enabled" for a mutable attribute made by name, the element's
  // ValueDescription otherwise, and empty when the element has none.
  virtual std::string getValueDescription() const = 0;
  ~BoolAttribute() override = default;
};

using StringList = Vector<std::string>;

// A choice out of a list of texts: the chosen values, the available values and whether several may be chosen.
// Nothing compares the values with the available ones.
class EnumAttribute : public virtual ConfigAttribute {
 public:
  // Each call returns a new list object built from the stored one under the lock.
  virtual std::shared_ptr<StringList> getAvailableValues() const = 0;
  // When an element gives no AllowMultiple flag, this is true exactly when its default value
  // splits into more than one item.
  virtual bool allowMultiple() const = 0;
  virtual std::shared_ptr<StringList> getValues() const = 0;
  // Splits the text at ",", ";" and ":" and trims each item.
  virtual void setValues(const std::string& values) = 0;
  // Replaces the chosen values with the given list's items, appended one by one from a snapshot of
  // it.
  virtual void setValues(const StringList& values) = 0;
  ~EnumAttribute() override = default;
};

// ---- mutable interfaces ----

class MutableConfigAttribute : public virtual ConfigAttribute {
 public:
  // Takes effect under the attribute lock and gives no change notice.
  virtual void setReadOnly(bool readOnly) = 0;
  ~MutableConfigAttribute() override = default;
};

class MutableStringAttribute : public StringAttribute, public MutableConfigAttribute {
 public:
  // Makes an attribute with the given name and flag, not tied to any XML element.
  static std::shared_ptr<MutableStringAttribute> create(const std::string& name, bool readOnly);
};
class MutablePathAttribute : public PathAttribute, public MutableConfigAttribute {
 public:
  static std::shared_ptr<MutablePathAttribute> create(const std::string& name, bool readOnly);
};
class MutableFileAttribute : public FileAttribute, public MutableConfigAttribute {
 public:
  static std::shared_ptr<MutableFileAttribute> create(const std::string& name, bool readOnly);
};

// Expands to the mutable interface of one integer kind: bound setters plus a factory by name. The
// Addr kinds get classes of their own rather than aliases, so each keeps its own visitor overload.
#define VEXAOV_MUTABLE_INTEGER_INTERFACE(Kind, Type)                                   \
  class Mutable##Kind##Attribute : public Kind##Attribute, public MutableConfigAttribute { \
   public:                                                                             \
    virtual void setMin(Type value) = 0;                                               \
    virtual void setMax(Type value) = 0;                                               \
    static std::shared_ptr<Mutable##Kind##Attribute> create(const std::string& name, bool readOnly); \
  };
VEXAOV_MUTABLE_INTEGER_INTERFACE(Int32, std::int32_t)
VEXAOV_MUTABLE_INTEGER_INTERFACE(UInt32, std::uint32_t)
VEXAOV_MUTABLE_INTEGER_INTERFACE(Int64, std::int64_t)
VEXAOV_MUTABLE_INTEGER_INTERFACE(UInt64, std::uint64_t)
VEXAOV_MUTABLE_INTEGER_INTERFACE(Addr32, std::uint32_t)
VEXAOV_MUTABLE_INTEGER_INTERFACE(Addr64, std::uint64_t)
#undef VEXAOV_MUTABLE_INTEGER_INTERFACE

#define VEXAOV_MUTABLE_REAL_INTERFACE(Kind, Type)                                      \
  class Mutable##Kind##Attribute : public Kind##Attribute, public MutableConfigAttribute { \
   public:                                                                             \
    virtual void setMin(Type value) = 0;                                               \
    virtual void setInclusiveMin(bool inclusive) = 0;                                  \
    virtual void setMax(Type value) = 0;                                               \
    virtual void setInclusiveMax(bool inclusive) = 0;                                  \
    static std::shared_ptr<Mutable##Kind##Attribute> create(const std::string& name, bool readOnly); \
  };
VEXAOV_MUTABLE_REAL_INTERFACE(Float, float)
VEXAOV_MUTABLE_REAL_INTERFACE(Double, double)
#undef VEXAOV_MUTABLE_REAL_INTERFACE

class MutableBoolAttribute : public BoolAttribute, public MutableConfigAttribute {
 public:
  virtual void setValueDescription(const std::string& description) = 0;
  static std::shared_ptr<MutableBoolAttribute> create(const std::string& name, bool readOnly);
};

class MutableEnumAttribute : public EnumAttribute, public MutableConfigAttribute {
 public:
  // Both forms empty the chosen values first.
  virtual void setAvailableValues(const StringList& values) = 0;
  virtual void setAvailableValues(const std::string& values) = 0;
  // Only the flag changes; chosen values already stored are kept even when it becomes false.
  virtual void setAllowMultiple(bool allow) = 0;
  static std::shared_ptr<MutableEnumAttribute> create(const std::string& name, bool readOnly);
};

// ---- implementation mix-ins ----

// Marks the read-only implementations (those backed by the XML binding).
class ConfigAttributeLMX {
 public:
  // Lets code set the dotted unique name after construction. Implementations made by name start
  // with an empty unique name, except Bool, which starts with the name.
  virtual void setUniqueName(const std::string& uniqueName) = 0;

 protected:
  ~ConfigAttributeLMX() = default;
};

// Marks the mutable implementations.
class MutableConfigAttributeLMX {
 public:
  virtual void setUniqueName(const std::string& uniqueName) = 0;
  // Change hook of the value setters; nothing listens.
  void notifyChange(std::shared_ptr<ConfigAttribute>) {}

 protected:
  ~MutableConfigAttributeLMX() = default;
};

// Nothing registers or calls a listener; kept as the extension point of the change hook.
class ConfigAttributeListener : private boost::noncopyable {
 public:
  virtual void attributeChanged(std::shared_ptr<ConfigAttribute> attribute) = 0;
  virtual ~ConfigAttributeListener() = default;
};

// ---- visitors: one overload per kind; Path, File, Addr32 and Addr64 have their own ----

class ConfigAttributeVisitor {
 public:
  virtual ~ConfigAttributeVisitor() = default;
  virtual void visit(StringAttribute& attribute) = 0;
  // PathAttribute is also a StringAttribute. The implementations cast to their own kind interface
  // before calling visit, which selects this overload rather than the String one.
  virtual void visit(PathAttribute& attribute) = 0;
  virtual void visit(FileAttribute& attribute) = 0;
  virtual void visit(Int32Attribute& attribute) = 0;
  virtual void visit(UInt32Attribute& attribute) = 0;
  virtual void visit(Int64Attribute& attribute) = 0;
  virtual void visit(UInt64Attribute& attribute) = 0;
  virtual void visit(Addr32Attribute& attribute) = 0;
  virtual void visit(Addr64Attribute& attribute) = 0;
  virtual void visit(FloatAttribute& attribute) = 0;
  virtual void visit(DoubleAttribute& attribute) = 0;
  virtual void visit(BoolAttribute& attribute) = 0;
  virtual void visit(EnumAttribute& attribute) = 0;
};

class ConstConfigAttributeVisitor {
 public:
  virtual ~ConstConfigAttributeVisitor() = default;
  virtual void visit(const StringAttribute& attribute) = 0;
  virtual void visit(const PathAttribute& attribute) = 0;
  virtual void visit(const FileAttribute& attribute) = 0;
  virtual void visit(const Int32Attribute& attribute) = 0;
  virtual void visit(const UInt32Attribute& attribute) = 0;
  virtual void visit(const Int64Attribute& attribute) = 0;
  virtual void visit(const UInt64Attribute& attribute) = 0;
  virtual void visit(const Addr32Attribute& attribute) = 0;
  virtual void visit(const Addr64Attribute& attribute) = 0;
  virtual void visit(const FloatAttribute& attribute) = 0;
  virtual void visit(const DoubleAttribute& attribute) = 0;
  virtual void visit(const BoolAttribute& attribute) = 0;
  virtual void visit(const EnumAttribute& attribute) = 0;
};

}  // namespace vexaov
