#pragma once
// One named hardware register (32 or 64 bits) at a location on the target, read and written through whatever
// target-access process the caller hands in.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/Exception.h"
#include "target.access/TaProcess.h"

namespace vexaov {

template <typename T>
class Register {
  static_assert(std::is_same<T, std::uint32_t>::value || std::is_same<T, std::uint64_t>::value,
                "registers are 32 or 64 bits wide");

 public:
  // Not initialized: every read and write throws.
  Register() : address(kUninitialized, std::string()) {}
  Register(std::uint64_t baseAddress, T offset, std::string memorySpace, std::string name)
      : isRegisterSpace(isRegisterSpaceName(memorySpace)),
        address(baseAddress, std::move(memorySpace)),
        offset(offset),
        name(std::move(name)) {}
  Register(std::uint64_t baseAddress, T offset, std::string memorySpace, std::string name, T defaultValue)
      : hasDefault(true),
        isRegisterSpace(isRegisterSpaceName(memorySpace)),
        address(baseAddress, std::move(memorySpace)),
        offset(offset),
        name(std::move(name)),
        defaultValue(defaultValue) {}

  // 32-bit registers only. With a process of kind 1 (whose reads may leave the buffer untouched) a register
  // with a reset value reads as that value unless the process fills in another.
  std::uint32_t read(std::shared_ptr<TaProcess> access) const {
    static_assert(std::is_same<T, std::uint32_t>::value, "read is for 32-bit registers");
    requireInitialized();
    std::uint32_t value = 0;
    bool ok = false;
    try {
      if (access) {
        if (access->getType() == 1 && hasDefault) value = defaultValue;
        if (isRegisterSpace) {
          ok = access->readRegister(address, offset, 4, &value);
        } else if (!wraps()) {
          ok = access->readMemory(ExtAddress(address.getAddress() + offset, address.getMemorySpace()), 4, 1, &value);
        }
      }
    } catch (...) {
      ok = false;
    }
    if (!ok) throw Exception("Register", __LINE__, "Error while reading " + name);
    return value;
  }

  void write(std::shared_ptr<TaProcess> access, const T& value) const {
    requireInitialized();
    T copy = value;
    bool ok = false;
    try {
      if (access) {
        if (isRegisterSpace) {
          ok = access->writeRegister(address, offset, sizeof(T), &copy);
        } else if (!wraps()) {
          ok = access->writeMemory(ExtAddress(address.getAddress() + offset, address.getMemorySpace()), sizeof(T), 1,
                                   &copy);
        }
      }
    } catch (...) {
      ok = false;
    }
    if (!ok) throw Exception("Register", __LINE__, "Error while writing " + name);
  }

  // Puts the register back to its reset value; does nothing for a register without one.
  void writeDefault(std::shared_ptr<TaProcess> access) const {
    if (hasDefault) write(std::move(access), defaultValue);
  }

  // Reads the register `count` times in one piped access; word i is built from bytes 4i..4i+3, the first byte
  // most significant.
  void readPiped(std::shared_ptr<TaProcess> access, std::uint32_t count, std::uint32_t* words) const {
    requireInitialized();
    try {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 4, 0);
      bool ok = false;
      if (!access) throw Exception("Register", __LINE__, "Failed read piped access operation");
      if (isRegisterSpace) {
        ok = access->readRegisterPiped(address, offset, 4, count, bytes.data());
      } else {
        if (wraps())
          throw Exception("Register", __LINE__,
                          "Base address: " + std::to_string(address.getAddress()) + " will overflow with offset " +
                              std::to_string(static_cast<std::uint64_t>(offset)));
        ok = access->readMemoryPiped(ExtAddress(address.getAddress() + offset, address.getMemorySpace()), 4, count,
                                     bytes.data());
      }
      for (std::uint32_t i = 0; i < count && words; ++i)
        words[i] = static_cast<std::uint32_t>(bytes[4 * i]) << 24 | static_cast<std::uint32_t>(bytes[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
      if (!ok) throw Exception("Register", __LINE__, "Failed read piped access operation");
    } catch (const Exception& e) {
      throw Exception("Register", __LINE__, "Error: " + e.getMessage() + "\nError while reading " + name);
    } catch (const std::exception& e) {
      // The debug-server process reports failures as std::runtime_error: wrapped like the suite's own.
      throw Exception("Register", __LINE__, std::string("Error: ") + e.what() + "\nError while reading " + name);
    } catch (...) {
      throw Exception("Register", __LINE__, "Error: unknown failure\nError while reading " + name);
    }
  }

  const std::string& getName() const { return name; }
  const ExtAddress& getAddress() const { return address; }
  T getOffset() const { return offset; }
  bool hasDefaultValue() const { return hasDefault; }
  T getDefaultValue() const { return defaultValue; }
  bool isInRegisterSpace() const { return isRegisterSpace; }

 private:
  static constexpr std::uint64_t kUninitialized = std::numeric_limits<std::uint64_t>::max();

  static bool isRegisterSpaceName(const std::string& memorySpace) {
    for (const auto& space : registerSpaceIds)
      if (space == memorySpace) return true;
    return false;
  }
  void requireInitialized() const {
    if (address.getAddress() == kUninitialized) throw Exception("Register", __LINE__, "Register not initialized");
  }
  // base + offset would not fit in 64 bits.
  bool wraps() const { return static_cast<std::uint64_t>(offset) > kUninitialized - address.getAddress(); }

  bool hasDefault = false;
  bool isRegisterSpace = false;
  ExtAddress address;
  T offset = 0;
  std::string name = "Not initialized";
  T defaultValue = 0;
};

}  // namespace vexaov
