/*
 * Procedures load their instruction range lazily. get_instructions runs once per procedure under
 * one process-wide recursive lock, and every list accessor calls it first. A three-state flag lets
 * finished procedures skip the lock, and it lets a re-entrant look-up on the same thread fail with
 * an Error instead of recursing. Unknown procedures hand out only instructions that also belong to
 * unknown code. location_of turns the executable's source position into a SourceLocation for both
 * instructions and procedures.
 */
#include "sym.services/MrexProcedure.h"

#include <mutex>

#include "sym.services/MrexExecutable.h"
#include "sym.services/StatusText.h"

namespace ov_sym_service {

namespace {
std::recursive_mutex& procedure_lock() {
  // Allocated and never deleted, so the lock stays usable by code that runs during static
  // destruction.
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}
constexpr std::int32_t kNotLooked = 0;
constexpr std::int32_t kLooking = 1;
constexpr std::int32_t kDone = 2;
}  // namespace

MrexProcedure_Impl::MrexProcedure_Impl(MrexExecutable_Impl* owner, std::string imagePath, std::uint64_t address,
                                       std::string name, std::uint32_t id, std::uint32_t size)
    : m_Owner(owner), m_Address(address), m_Name(std::move(name)), m_Id(id), m_Size(size),
      m_ImagePath(std::move(imagePath)) {}

void MrexProcedure_Impl::get_instructions() {
  // Skips the lock when done; acquire pairs with the release store of kDone, so a done state
  // always comes with a filled m_Range.
  if (m_LoadState.load(std::memory_order_acquire) == kDone) return;
  std::lock_guard<std::recursive_mutex> guard(procedure_lock());
  const std::int32_t state = m_LoadState.load(std::memory_order_acquire);
  if (state == kDone) return;
  // The lock is recursive, so a look-up already under way can only be this thread's own.
  if (state == kLooking) throw Error{1, "get instruction recursion"};
  m_LoadState.store(kLooking);
  try {
    std::shared_ptr<Executable> executable = get_executable();
    if (!executable || executable->is_null()) {
      // Reset so that a later call tries again; m_Range keeps its earlier value.
      m_LoadState.store(kNotLooked);
      if (mrex_procedure_log().isEnabled(vexaov::logERROR))
        mrex_procedure_log().Get("[MrexProcedure_Impl::get_instructions] Invalid executable", vexaov::logERROR);
      return;
    }
    m_Range = executable->get_impl()->instruction_range(m_Address, m_Address + m_Size, false);
  } catch (...) {
    // Any exception from the look-up also resets the state before it goes on to the caller.
    m_LoadState.store(kNotLooked);
    throw;
  }
  m_LoadState.store(kDone, std::memory_order_release);
}

// Each of the seven reserved lists runs the look-up first and then returns m_Reserved.
#define MREX_RESERVED_LIST(name)                                      \
  const std::vector<Instruction>& MrexProcedure_Impl::name() {        \
    get_instructions();                                               \
    return m_Reserved;                                                \
  }
MREX_RESERVED_LIST(reserved_list_a)
MREX_RESERVED_LIST(reserved_list_b)
MREX_RESERVED_LIST(reserved_list_c)
MREX_RESERVED_LIST(reserved_list_d)
MREX_RESERVED_LIST(reserved_list_e)
MREX_RESERVED_LIST(reserved_list_f)
MREX_RESERVED_LIST(reserved_list_g)
#undef MREX_RESERVED_LIST

const InstructionRange& MrexProcedure_Impl::instructions() {
  get_instructions();
  return m_Range;
}

std::shared_ptr<Executable> MrexProcedure_Impl::get_executable() {
  // Makes a new Executable handle over the owner on each call, or null when there is no owner.
  return m_Owner ? std::make_shared<Executable>(m_Owner) : nullptr;
}

SourceLocation MrexProcedure_Impl::source_location() {
  return m_Owner ? location_of(*m_Owner, m_Address) : SourceLocation();
}

std::shared_ptr<Executable> Unknown_Procedure_Impl::get_executable() {
  return m_Owner ? std::make_shared<Executable>(m_Owner) : nullptr;
}

Instruction Unknown_Procedure_Impl::get_instruction_at_address(std::uint64_t address) {
  if (!m_Owner) return Instruction();
  // This handle stays held for the whole look-up below.
  std::shared_ptr<Executable> executable = get_executable();
  Instruction instruction = m_Owner->populate_instruction(address, false);
  // Only an instruction that itself belongs to unknown code is handed out; an address inside a
  // known procedure gives an empty instruction.
  if (instruction && instruction->get_procedure() && instruction->get_procedure()->is_unknown()) return instruction;
  return Instruction();
}

SourceLocation location_of(MrexExecutable_Impl& owner, std::uint64_t address) {
  SourcePosition position;
  // Addresses without a source position give an empty location.
  if (!owner.source_position(address, position)) return SourceLocation();
  SourceLocation location;
  // Directory and file are joined as they stand, with no separator added between them.
  location.file = std::string(position.directory) + position.file;
  location.line = static_cast<std::int32_t>(position.line);
  return location;
}

}  // namespace ov_sym_service
