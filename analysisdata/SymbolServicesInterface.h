#pragma once
// What the trace event model needs of the symbol services (namespace ov_sym_service): the three handles
// `Executable`, `Procedure` and `Instruction`, the abstract implementation classes behind them with the operations
// the model calls, the source-position record and the instruction range walked by program events.
//
// The symbol-services library implements `Executable_Impl`, `Procedure_Impl` and `Instruction_Impl` (and may add
// further operations of its own to them); the event model only ever calls what is declared here, so it links
// without that library, and tests drive it with a small fake executable.
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov_sym_service {

// Thrown by value when an empty handle is dereferenced (code 16).
struct Error {
  std::int32_t code = 0;
  std::string text;
};

// Source position of an instruction or a procedure entry; an empty file when the debug information has none.
struct SourceLocation {
  std::string file;
  std::int32_t line = 0;
};

class Procedure_Impl;
class Instruction_Impl;
class Executable_Impl;

namespace detail {
[[noreturn]] inline void throwNullImpl() { throw Error{16, "Attempt to dereference a null impl"}; }
}  // namespace detail

// Non-owning handle of a procedure; copying copies the pointer. Procedures are owned by their executable.
class Procedure {
 public:
  Procedure() = default;
  explicit Procedure(Procedure_Impl* impl) : m_Impl(impl) {}
  bool is_null() const { return m_Impl == nullptr; }
  explicit operator bool() const { return m_Impl != nullptr; }
  Procedure_Impl* get_impl() const { return m_Impl; }
  Procedure_Impl* operator->() const {
    if (!m_Impl) detail::throwNullImpl();
    return m_Impl;
  }
  bool operator==(const Procedure& other) const { return m_Impl == other.m_Impl; }
  bool operator!=(const Procedure& other) const { return m_Impl != other.m_Impl; }

  inline std::string get_name() const;
  inline std::uint64_t get_address() const;
  inline SourceLocation source_location() const;

 private:
  Procedure_Impl* m_Impl = nullptr;
};

// Non-owning handle of an instruction; instructions are owned by their executable's instruction cache.
class Instruction {
 public:
  Instruction() = default;
  explicit Instruction(Instruction_Impl* impl) : m_Impl(impl) {}
  bool is_null() const { return m_Impl == nullptr; }
  explicit operator bool() const { return m_Impl != nullptr; }
  Instruction_Impl* get_impl() const { return m_Impl; }
  Instruction_Impl* operator->() const {
    if (!m_Impl) detail::throwNullImpl();
    return m_Impl;
  }
  bool operator==(const Instruction& other) const { return m_Impl == other.m_Impl; }
  bool operator!=(const Instruction& other) const { return m_Impl != other.m_Impl; }

  inline Procedure get_procedure() const;
  inline std::uint64_t get_runtime_address() const;
  inline SourceLocation source_location() const;
  inline std::uint32_t get_size() const;
  inline std::string get_disassembly() const;
  inline std::string get_comment() const;

 private:
  Instruction_Impl* m_Impl = nullptr;
};

class Procedure_Impl {
 public:
  virtual ~Procedure_Impl() = default;
  virtual std::string get_name() = 0;
  virtual std::uint64_t get_address() = 0;
  // Source position of the procedure's entry.
  virtual SourceLocation source_location() = 0;
};

class Instruction_Impl {
 public:
  virtual ~Instruction_Impl() = default;
  virtual Procedure get_procedure() = 0;
  // Link address plus the relocation offset of the procedure's image.
  virtual std::uint64_t get_runtime_address() = 0;
  virtual SourceLocation source_location() = 0;
  // Length in bytes; 0 for an address that holds no decodable code.
  virtual std::uint32_t get_size() = 0;
  // Mnemonic, a blank and the operands.
  virtual std::string get_disassembly() = 0;
  virtual std::string get_comment() = 0;
};

class InstructionRange;

// Forward iterator over the instructions of a range. The end iterator has the current address all ones.
class InstructionIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Instruction;
  using difference_type = std::ptrdiff_t;
  using pointer = const Instruction*;
  using reference = const Instruction&;

  static constexpr std::uint64_t kEnd = ~std::uint64_t(0);

  InstructionIterator() = default;
  inline InstructionIterator(const InstructionRange* range, std::uint64_t start, std::uint64_t end, bool flag);

  const Instruction& operator*() const { return m_Current; }
  const Instruction* operator->() const { return &m_Current; }
  inline InstructionIterator& operator++();
  InstructionIterator operator++(int) {
    InstructionIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const InstructionIterator& other) const { return m_Address == other.m_Address; }
  bool operator!=(const InstructionIterator& other) const { return m_Address != other.m_Address; }
  std::uint64_t address() const { return m_Address; }

 private:
  std::uint64_t m_Address = kEnd;
  std::uint64_t m_EndAddress = kEnd;
  Instruction m_Current;
  const InstructionRange* m_Range = nullptr;
  bool m_Flag = false;
};

// Instructions [start, end) of one executable, walked by InstructionIterator.
class InstructionRange {
 public:
  InstructionRange() = default;
  InstructionRange(Executable_Impl* executable, std::uint64_t start, std::uint64_t end, bool flag)
      : m_Executable(executable), m_Start(start), m_End(end), m_Flag(flag) {}
  Executable_Impl* executable() const { return m_Executable; }
  std::uint64_t start() const { return m_Start; }
  std::uint64_t end_address() const { return m_End; }
  InstructionIterator begin() const { return InstructionIterator(this, m_Start, m_End, m_Flag); }
  InstructionIterator end() const { return InstructionIterator(); }

 private:
  Executable_Impl* m_Executable = nullptr;
  std::uint64_t m_Start = 0;
  std::uint64_t m_End = 0;
  bool m_Flag = false;
};

class Executable_Impl {
 public:
  virtual ~Executable_Impl() = default;
  // Paths of the loaded images, in load order.
  virtual const std::vector<std::string>& get_file_names() = 0;
  // (address, size) of every code symbol of the images.
  virtual std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() = 0;
  // Bytes per code address unit; instruction sizes are divided by it to step addresses.
  virtual std::uint32_t getBytesPerCodeAddress() = 0;
  // The instruction at the address with its innermost procedure attached; empty when none can be made there.
  // Results are cached by the executable. Callers pass false for the flag.
  virtual Instruction populate_instruction(std::uint64_t address, bool flag) = 0;

  // Called when an `Executable` handle over this object is made and when it is destroyed; the symbol services
  // count handles here.
  virtual void handle_acquired() {}
  virtual void handle_released() {}

  // `count` consecutive instructions from `start`. The walk ends after an instruction of size 0, at the end of the
  // range, or where no instruction can be made.
  InstructionRange instruction_range_of_count(std::uint64_t start, std::uint32_t count, bool flag) {
    std::uint64_t address = start;
    const std::uint32_t unit = getBytesPerCodeAddress();
    for (std::uint32_t i = 0; i < count; ++i) {
      Instruction instruction = populate_instruction(address, flag);
      if (instruction.is_null()) break;
      const std::uint32_t size = instruction.get_size();
      // A zero-size instruction ends the walk there; the iterator stops after it.
      if (size == 0) return InstructionRange(this, start, InstructionIterator::kEnd - 1, flag);
      address += unit ? size / unit : size;
    }
    return InstructionRange(this, start, address, flag);
  }
};

// Handle of a loaded set of images; always held by shared pointer. The handle may be empty.
class Executable {
 public:
  Executable() = default;
  explicit Executable(Executable_Impl* impl) : m_Impl(impl) {
    if (m_Impl) m_Impl->handle_acquired();
  }
  Executable(const Executable&) = delete;
  Executable& operator=(const Executable&) = delete;
  virtual ~Executable() {
    if (m_Impl) m_Impl->handle_released();
  }
  bool is_null() const { return m_Impl == nullptr; }
  Executable_Impl* get_impl() const { return m_Impl; }
  Executable_Impl* operator->() const {
    if (!m_Impl) detail::throwNullImpl();
    return m_Impl;
  }

 private:
  Executable_Impl* m_Impl = nullptr;
};

inline std::string Procedure::get_name() const { return (*this)->get_name(); }
inline std::uint64_t Procedure::get_address() const { return (*this)->get_address(); }
inline SourceLocation Procedure::source_location() const { return (*this)->source_location(); }

inline Procedure Instruction::get_procedure() const { return (*this)->get_procedure(); }
inline std::uint64_t Instruction::get_runtime_address() const { return (*this)->get_runtime_address(); }
inline SourceLocation Instruction::source_location() const { return (*this)->source_location(); }
inline std::uint32_t Instruction::get_size() const { return (*this)->get_size(); }
inline std::string Instruction::get_disassembly() const { return (*this)->get_disassembly(); }
inline std::string Instruction::get_comment() const { return (*this)->get_comment(); }

inline InstructionIterator::InstructionIterator(const InstructionRange* range, std::uint64_t start, std::uint64_t end,
                                                bool flag)
    : m_Address(start), m_EndAddress(end), m_Range(range), m_Flag(flag) {
  if (m_Address != kEnd && m_Range && m_Range->executable() && m_Address < m_EndAddress) {
    m_Current = m_Range->executable()->populate_instruction(m_Address, m_Flag);
    if (!m_Current.is_null()) return;
  }
  m_Address = kEnd;
  m_Current = Instruction();
}

inline InstructionIterator& InstructionIterator::operator++() {
  if (m_Address == kEnd) return *this;
  if (!m_Range || !m_Range->executable() || m_Current.is_null()) {
    m_Address = kEnd;
    return *this;
  }
  const std::uint32_t size = m_Current.get_size();
  const std::uint32_t unit = m_Range->executable()->getBytesPerCodeAddress();
  const std::uint64_t step = unit ? size / unit : size;
  if (step == 0) {
    m_Address = kEnd;
    m_Current = Instruction();
    return *this;
  }
  m_Address += step;
  if (m_Address < m_EndAddress) {
    m_Current = m_Range->executable()->populate_instruction(m_Address, m_Flag);
    if (!m_Current.is_null()) return *this;
  }
  m_Address = kEnd;
  m_Current = Instruction();
  return *this;
}

}  // namespace ov_sym_service
