#pragma once
// A bank of like registers (comparators, resource selectors): register i lies at baseAddress + i x sizeof(T),
// is named name + decimal i and has the bank's reset value; the base keeps a free/used mark per register.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "target.access/vexaov/Register.h"
#include "target.access/vexaov/ResourceManager.h"

namespace vexaov {

template <typename T>
class RegisterManager : public ResourceManager {
 public:
  RegisterManager(std::uint64_t baseAddress, std::string memorySpace, int count, std::string name, T defaultValue)
      : ResourceManager(count > 0 ? static_cast<std::uint32_t>(count) : 0),
        baseAddress(baseAddress),
        name(std::move(name)),
        memorySpace(std::move(memorySpace)),
        defaultValue(defaultValue) {
    buildRegisters(count > 0 ? static_cast<std::uint32_t>(count) : 0);
  }

  // A bank never grows beyond its declared size: a larger count is ignored.
  void resize(std::uint32_t count) override {
    if (count > registers.size()) return;
    ResourceManager::resize(count);
    buildRegisters(count);
  }

  std::vector<std::shared_ptr<Register<T>>> registers;

 private:
  void buildRegisters(std::uint32_t count) {
    registers.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      std::ostringstream registerName;
      registerName << name << i;
      registers.push_back(std::make_shared<Register<T>>(baseAddress, static_cast<T>(i * sizeof(T)), memorySpace,
                                                        registerName.str(), defaultValue));
    }
  }

  std::uint64_t baseAddress;
  std::string name;
  std::string memorySpace;
  T defaultValue;
};

}  // namespace vexaov
