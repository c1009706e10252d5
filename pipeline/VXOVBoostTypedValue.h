#pragma once
#include <boost/program_options/value_semantic.hpp>

#include <string>

namespace vexaov {

// A program_options value that keeps its parsed value inside itself and shows `name` instead of "arg" in help.
template <typename T>
class VXOVBoostTypedV : public boost::program_options::typed_value<T> {
 public:
  explicit VXOVBoostTypedV(const std::string& name)
      : boost::program_options::typed_value<T>(&m_Value), m_Name(name), m_Value() {}
  std::string name() const override { return m_Name; }

  T value() const { return m_Value; }
  // Puts in a value decided after parsing; the option does not thereby count as given.
  void setValue(const T& value) { m_Value = value; }

 private:
  std::string m_Name;
  T m_Value;
};

struct VXOVBoostTypedValue : public VXOVBoostTypedV<std::string> {
  explicit VXOVBoostTypedValue(const std::string& name) : VXOVBoostTypedV<std::string>(name) {}
};

}  // namespace vexaov
