#pragma once
// The registers of one block, built from its register table at the block's base address(es) in its memory
// space, and looked up by name. An unknown name is a programming error (std::out_of_range).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "target.access/vexaov/Register.h"
#include "target.access/vexaov/RegisterManager.h"
#include "trace.config/modules/RegisterTables.h"

namespace vexaov {

class RegisterSet {
 public:
  RegisterSet() = default;
  // secondBase places the rows of frame 1.
  RegisterSet(const RegisterTable& table, std::uint64_t base, const std::string& memorySpace,
              std::uint64_t secondBase = 0);
  // Adds the rows of another table (declared-only registers).
  void add(const RegisterTable& table, std::uint64_t base, const std::string& memorySpace,
           std::uint64_t secondBase = 0);

  const Register<std::uint32_t>& operator[](const std::string& name) const;
  RegisterManager<std::uint32_t>& bank32(const std::string& name) const;
  RegisterManager<std::uint64_t>& bank64(const std::string& name) const;
  std::size_t size() const { return m_Registers.size() + m_Banks32.size() + m_Banks64.size(); }

 private:
  std::map<std::string, Register<std::uint32_t>> m_Registers;
  std::map<std::string, std::shared_ptr<RegisterManager<std::uint32_t>>> m_Banks32;
  std::map<std::string, std::shared_ptr<RegisterManager<std::uint64_t>>> m_Banks64;
};

}  // namespace vexaov
