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
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/icl/interval_map.hpp>
#include <boost/unordered_map.hpp>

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

// All ones: no address (end of iteration, unknown target, an image placed at its own link addresses).
constexpr std::uint64_t kNoAddress = ~std::uint64_t(0);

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
  InstructionIterator(const InstructionIterator&) = default;
  InstructionIterator& operator=(const InstructionIterator&) = default;
  virtual ~InstructionIterator() = default;

  const Instruction& operator*() const { return m_Current; }
  const Instruction* operator->() const { return &m_Current; }
  InstructionIterator& operator++() {
    increment();
    return *this;
  }
  InstructionIterator operator++(int) {
    InstructionIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const InstructionIterator& other) const { return m_Address == other.m_Address; }
  bool operator!=(const InstructionIterator& other) const { return m_Address != other.m_Address; }
  std::uint64_t address() const { return m_Address; }

 protected:
  // Steps to the next instruction; the end at a zero step, at the range's end or where no instruction is made.
  inline virtual void increment();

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

class Executable;
class Call_Impl;
class Branch_Impl;
class Return_Impl;
class Load_Impl;
class Store_Impl;

// Address and name of a symbol; address 0 when nothing was found.
struct SymbolAddress {
  std::string name;
  std::uint64_t address = 0;
};

class Procedure_Impl {
 public:
  virtual ~Procedure_Impl() = default;
  virtual std::string get_name() = 0;
  virtual std::uint64_t get_address() = 0;
  // Source position of the procedure's entry.
  virtual SourceLocation source_location() = 0;

  // Lists kept for compatibility; always empty.
  virtual const std::vector<Instruction>& reserved_list_a() { return emptyList(); }
  virtual const std::vector<Instruction>& reserved_list_b() { return emptyList(); }
  virtual const std::vector<Instruction>& reserved_list_c() { return emptyList(); }
  virtual const std::vector<Instruction>& reserved_list_d() { return emptyList(); }
  virtual const std::vector<Instruction>& reserved_list_e() { return emptyList(); }
  virtual const std::vector<Instruction>& reserved_list_f() { return emptyList(); }
  // The procedure's instructions, [address, address + size), looked up on first use.
  virtual const InstructionRange& instructions();
  virtual const std::vector<Instruction>& reserved_list_g() { return emptyList(); }
  virtual void set_name(const std::string&) {}
  // True for the placeholders of code without debug information.
  virtual bool is_unknown() { return false; }
  // A new handle of the owning executable; an empty pointer when there is none.
  virtual std::shared_ptr<Executable> get_executable() { return nullptr; }
  virtual std::uint64_t get_entry_address() { return get_address(); }
  // The instruction at the address as this procedure sees it.
  virtual Instruction get_instruction_at_address(std::uint64_t address);
  // Size in address units.
  virtual std::uint32_t get_size() { return 0; }
  virtual std::int32_t get_image_index() { return 0; }
  virtual std::uint32_t get_id() { return 0; }
  // Id of the procedure this one is inlined into; -1 when it is not inlined.
  virtual std::int32_t get_parent_id() { return -1; }
  virtual std::vector<std::int32_t> get_inlined_ids() { return {}; }
  // A new, empty map owned by the caller, or null.
  virtual std::map<std::uint64_t, std::uint64_t>* new_reserved_map() { return nullptr; }
  virtual bool is_inlined() { return get_parent_id() != -1; }
  // How many procedures this one is inlined into, counted up to its outermost function.
  virtual std::uint32_t get_inline_depth() { return 0; }

 private:
  static const std::vector<Instruction>& emptyList() {
    static const std::vector<Instruction> empty;
    return empty;
  }
};

class Instruction_Impl {
 public:
  virtual ~Instruction_Impl() = default;
  virtual void set_procedure(Procedure) {}
  // Marks the first instruction of an inlined procedure.
  virtual void set_inline_entry(bool) {}
  virtual bool is_inline_entry() { return false; }
  virtual Procedure get_procedure() = 0;
  virtual std::uint64_t get_address() { return 0; }
  // Link address plus the relocation offset of the procedure's image.
  virtual std::uint64_t get_runtime_address() = 0;
  virtual SourceLocation source_location() = 0;
  // Length in bytes; 0 for an address that holds no decodable code.
  virtual std::uint32_t get_size() = 0;
  virtual std::string get_reserved_text() { return std::string(); }
  // Mnemonic, a blank and the operands.
  virtual std::string get_disassembly() = 0;
  // Hex text of the instruction's bytes, last byte first.
  virtual std::string get_opcode_hex() { return std::string(); }
  virtual std::string get_comment() = 0;
  virtual bool is_conditional() { return false; }
  virtual bool is_branch() { return false; }
  virtual bool is_call() { return false; }
  virtual bool is_return() { return false; }
  virtual bool is_load() { return false; }
  virtual bool is_store() { return false; }
  // Program flow can leave the instruction other than by falling through (every write of the PC, and
  // instruction barriers): trace decoders stop their walk here. Decoders that know no more than the kind answer
  // for branches, calls and returns.
  virtual bool is_waypoint() { return is_branch() || is_call() || is_return(); }
  // A waypoint after which the program goes on with the next instruction (an instruction barrier).
  virtual bool is_barrier() { return false; }
  virtual std::int32_t get_info_reserved() { return 0; }
  virtual Call_Impl* as_call() { return nullptr; }
  virtual Branch_Impl* as_branch() { return nullptr; }
  virtual Return_Impl* as_return() { return nullptr; }
  virtual void* as_reserved() { return nullptr; }
  virtual Load_Impl* as_load() { return nullptr; }
  virtual Store_Impl* as_store() { return nullptr; }
  virtual std::int32_t get_reserved_word() { return 0; }
};

// Kind interfaces of decoded instructions.
class Call_Impl : public virtual Instruction_Impl {
 public:
  // The instruction at the direct target, or an empty handle.
  virtual Instruction get_target() = 0;
};
class Branch_Impl : public virtual Instruction_Impl {
 public:
  virtual Instruction get_target() = 0;
};
class Return_Impl : public virtual Instruction_Impl {};
class Load_Impl : public virtual Instruction_Impl {};
class Store_Impl : public virtual Instruction_Impl {};

// Procedures covering one address segment, smaller first. Two procedures of one size count as one unless one is
// inlined deeper than the other (an inlined copy that covers exactly its caller's range).
struct ProcedureBySize {
  bool operator()(Procedure_Impl* a, Procedure_Impl* b) const {
    const std::uint32_t sa = a->get_size(), sb = b->get_size();
    if (sa != sb) return sa < sb;
    return a->get_inline_depth() < b->get_inline_depth();
  }
};
using ProcedureSet = std::set<Procedure_Impl*, ProcedureBySize>;
using ProceduresMap = boost::icl::interval_map<std::uint64_t, ProcedureSet>;
using ProcedureIdMap = boost::unordered_map<std::int32_t, Procedure_Impl*>;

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

  // Every procedure by id, loaded on first use.
  virtual const ProcedureIdMap& procedures() {
    static const ProcedureIdMap empty;
    return empty;
  }
  // Address segments with the procedures covering each, built on first use.
  virtual const ProceduresMap& procedures_map() {
    static const ProceduresMap empty;
    return empty;
  }
  // Appends the names of the symbols at the address.
  virtual void getSymbolsByAddress(std::uint64_t, std::vector<std::string>&) {}
  // Source file and line of the address; both untouched when unknown.
  virtual void get_source_for_address(std::uint64_t, std::uint64_t&, std::string&) {}
  virtual Procedure get_procedure_at_address(std::uint64_t address) {
    Instruction instruction = populate_instruction(address, false);
    return instruction ? instruction->get_procedure() : Procedure();
  }
  // The procedure with that id, or an empty handle.
  virtual Procedure get_procedure_by_id(std::int32_t) { return Procedure(); }
  virtual std::string get_file_name() {
    const std::vector<std::string>& files = get_file_names();
    return files.empty() ? std::string() : files.front();
  }
  virtual bool is_valid_code_address(std::uint64_t) { return false; }
  // Builds and caches the instruction object at the address; callers use populate_instruction.
  virtual Instruction get_instructions_at_address(std::uint64_t address, bool flag) {
    return populate_instruction(address, flag);
  }
  virtual SymbolAddress get_symbol_link_address_by_name(const std::string&) { return SymbolAddress(); }
  virtual std::uint64_t get_relocation_offset(std::int32_t) { return 0; }
  virtual bool reserved_query() { return false; }
  // First code address of a source line.
  virtual SymbolAddress find_address_for_source(const std::string&, std::int32_t) { return SymbolAddress(); }
  // Length and conditional flag of the instruction at the address; 0 and false when unknown.
  virtual void getInstructionInfo(std::uint64_t, std::uint32_t& length, bool& conditional) {
    length = 0;
    conditional = false;
  }
  // True at the entry of the innermost procedure covering the address when more than one covers it.
  virtual bool is_inline_entry_address(std::uint64_t) { return false; }
  // The covering procedure with the greatest id, else the executable's unknown procedure.
  virtual Procedure get_innermost_procedure_at_address(std::uint64_t) { return Procedure(); }
  // Text (mnemonic, blank, operands), hex text of the bytes and two flags; false when it cannot be decoded.
  virtual bool DisassembleInstructionAtAddress(std::uint64_t, std::string& text, std::string& opcode,
                                               std::int32_t& reserved, bool& changesFlow, bool& conditional) {
    text.clear();
    opcode.clear();
    reserved = 0;
    changesFlow = conditional = false;
    return false;
  }

  // Bytes per code address, with 0 and a failed query's all ones counted as 1.
  std::uint32_t code_unit() {
    const std::uint32_t unit = getBytesPerCodeAddress();
    return unit == 0 || unit == 0xFFFFFFFFu ? 1 : unit;
  }
  // Every instruction starting in [start, end] is built and given its procedure; the range iterates [start, end).
  InstructionRange instruction_range(std::uint64_t start, std::uint64_t end, bool flag) {
    for (std::uint64_t address = start; address <= end;) {
      Instruction instruction = populate_instruction(address, flag);
      const std::uint64_t step = instruction->get_size() / code_unit();
      if (step == 0 || address + step < address) break;
      address += step;
    }
    return InstructionRange(this, start, end, flag);
  }
  // Start addresses of the instructions in [start, end); a zero step ends the list at that address.
  std::vector<std::uint64_t> instruction_addresses(std::uint64_t start, std::uint64_t end) {
    std::vector<std::uint64_t> addresses;
    for (std::uint64_t address = start; address < end;) {
      addresses.push_back(address);
      std::uint32_t length = 0;
      bool conditional = false;
      getInstructionInfo(address, length, conditional);
      const std::uint64_t step = length / code_unit();
      if (step == 0) break;
      address += step;
    }
    return addresses;
  }

  // `count` consecutive instructions from `start`. The walk ends after an instruction of size 0, at the end of the
  // range, or where no instruction can be made.
  InstructionRange instruction_range_of_count(std::uint64_t start, std::uint32_t count, bool flag) {
    std::uint64_t address = start;
    const std::uint32_t unit = code_unit();
    for (std::uint32_t i = 0; i < count; ++i) {
      Instruction instruction = populate_instruction(address, flag);
      if (instruction.is_null()) break;
      const std::uint32_t size = instruction.get_size();
      // A zero-size instruction ends the walk there; the iterator stops after it.
      if (size == 0) return InstructionRange(this, start, InstructionIterator::kEnd - 1, flag);
      address += size / unit;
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

inline void InstructionIterator::increment() {
  if (m_Address == kEnd) return;
  if (!m_Range || !m_Range->executable() || m_Current.is_null()) {
    m_Address = kEnd;
    return;
  }
  const std::uint32_t size = m_Current.get_size();
  const std::uint64_t step = size / m_Range->executable()->code_unit();
  if (step == 0) {
    m_Address = kEnd;
    m_Current = Instruction();
    return;
  }
  m_Address += step;
  if (m_Address < m_EndAddress) {
    m_Current = m_Range->executable()->populate_instruction(m_Address, m_Flag);
    if (!m_Current.is_null()) return;
  }
  m_Address = kEnd;
  m_Current = Instruction();
}

inline const InstructionRange& Procedure_Impl::instructions() {
  static const InstructionRange unset(nullptr, kNoAddress, kNoAddress, false);
  return unset;
}

inline Instruction Procedure_Impl::get_instruction_at_address(std::uint64_t address) {
  std::shared_ptr<Executable> executable = get_executable();
  if (!executable || executable->is_null()) return Instruction();
  return executable->get_impl()->populate_instruction(address, false);
}

}  // namespace ov_sym_service
