#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace vexaov {

// Four independent maps of pipeline properties keyed by property id; a value set as one kind is invisible to the
// getters of the other kinds. Used only on the pipeline's main thread.
class PropertiesHolder {
 public:
  void setString(std::uint32_t id, const std::string& value) { m_Strings[id] = value; }
  void setPointer(std::uint32_t id, std::uint64_t value) { m_Pointers[id] = value; }
  void setBool(std::uint32_t id, bool value) { m_Bools[id] = value; }
  void setUInt(std::uint32_t id, std::uint64_t value) { m_UInts[id] = value; }

  bool getString(std::uint32_t id, std::string& value) const { return lookup(m_Strings, id, value); }
  bool getBool(std::uint32_t id, bool& value) const { return lookup(m_Bools, id, value); }
  bool getUInt(std::uint32_t id, std::uint64_t& value) const { return lookup(m_UInts, id, value); }
  // Without an out place the answer is false even when the id is present.
  bool getPointer(std::uint32_t id, std::uint64_t* value) const {
    return value != nullptr && lookup(m_Pointers, id, *value);
  }

 private:
  template <typename T>
  static bool lookup(const std::map<std::uint32_t, T>& map, std::uint32_t id, T& value) {
    auto it = map.find(id);
    if (it == map.end()) return false;
    value = it->second;
    return true;
  }

  std::map<std::uint32_t, std::string> m_Strings;
  std::map<std::uint32_t, std::uint64_t> m_Pointers;
  std::map<std::uint32_t, bool> m_Bools;
  std::map<std::uint32_t, std::uint64_t> m_UInts;
};

}  // namespace vexaov
