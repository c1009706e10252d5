// Procedure loading, names of clashing procedures, the id map, the procedures map and the queries over them.
#include <cstdio>
#include <map>
#include <set>

#include "common/ApiHeap.h"
#include "sym.services/MrexExecutable.h"
#include "sym.services/MrexProcedure.h"
#include "sym.services/StatusText.h"

namespace ov_sym_service {

namespace {

bool failed(std::int32_t status) { return status < 0; }

// Inlined procedures get a " - inline" suffix, so an inlined copy does not clash with its
// out-of-line function.
std::string plain_name(Procedure_Impl& p) { return p.get_name() + (p.is_inlined() ? " - inline" : ""); }

std::string address_name(Procedure_Impl& p) {
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(p.get_entry_address()));
  return p.get_name() + "_0x" + hex + (p.is_inlined() ? " - inline" : "");
}

}  // namespace

// Double-checked: only an empty map takes the lock, and the map is checked again before loading.
const ProcedureIdMap& MrexExecutable_Impl::procedures() {
  if (m_ProcedureIds.empty()) {
    std::lock_guard<std::recursive_mutex> guard(m_DataLock);
    if (m_ProcedureIds.empty()) {
      const std::int32_t status = load_procedures();
      if (failed(status)) status_line("procedures", status);
    }
  }
  return m_ProcedureIds;
}

// Procedures are created depth-first: the function itself at the given depth, then each inlined
// function at depth + 1, with its id recorded on the parent. Each new procedure is appended to
// made even if a later step fails, and it keeps whatever parent and inline ids were set before
// that step.
void MrexExecutable_Impl::create_procedures(QmvHandle function, const std::string* path,
                                            std::vector<MrexProcedure_Impl*>& made, std::uint32_t depth) {
  char* name = nullptr;
  std::uint64_t address = 0, id = kNoAddress, size = kNoAddress;
  std::int32_t status = QmvGetMrexFunctionName(function, &name);
  if (failed(status)) return status_line("createProcedure->funcName", status);
  if (failed(status = QmvGetMrexFunctionAddress(function, &address))) {
    api_free(name);
    return status_line("createProcedure->address", status);
  }
  if (failed(status = QmvGetMrexFunctionId(function, &id))) {
    api_free(name);
    return status_line("createProcedure->funcID", status);
  }
  if (failed(status = QmvGetMrexFunctionSize(function, &size))) {
    api_free(name);
    return status_line("createProcedure->size", status);
  }
  // A successful call that returns no name is reported as a pointer error.
  if (name == nullptr) return status_line("createProcedure->funcName", QMV_E_POINTER);
  const auto procedureId = static_cast<std::int32_t>(id);
  if (m_ProcedureIds.count(procedureId) != 0) {
    api_free(name);
    return;
  }
  m_Procedures.push_back(std::make_unique<MrexProcedure_Impl>(this, path, address, name,
                                                              static_cast<std::uint32_t>(id),
                                                              static_cast<std::uint32_t>(size)));
  api_free(name);
  MrexProcedure_Impl* procedure = m_Procedures.back().get();
  procedure->set_inline_depth(depth);
  made.push_back(procedure);

  QmvHandle parent = 0;
  if (failed(status = QmvGetMrexFunctionParent(function, &parent)))
    return status_line("createProcedure->parentFuncH", status);
  if (parent != 0) {
    std::uint64_t parentId = 0;
    status = QmvGetMrexFunctionId(parent, &parentId);
    QmvCloseHandle(parent);
    if (failed(status)) return status_line("createProcedure->parentFuncID", status);
    procedure->set_parent_id(static_cast<std::int32_t>(parentId));
  }
  std::uint32_t count = 0;
  QmvHandle* inlined = nullptr;
  if (failed(status = QmvGetMrexInlinedFunctions(function, &count, &inlined)))
    return status_line("createProcedure->inlinedFuncs", status);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (inlined[i] == 0) continue;
    std::uint64_t inlinedId = 0;
    status = QmvGetMrexFunctionId(inlined[i], &inlinedId);
    if (failed(status)) {
      status_line("createProcedure->inlinedFuncID", status);
    } else {
      create_procedures(inlined[i], path, made, depth + 1);
      procedure->add_inlined_id(static_cast<std::int32_t>(inlinedId));
    }
    QmvCloseHandle(inlined[i]);
  }
  api_free(inlined);
}

std::int32_t MrexExecutable_Impl::load_procedures() {
  // Does nothing once procedures exist, so later callers such as build_procedures_map can call it
  // freely.
  if (!m_Procedures.empty()) return 0;
  progress_line("loadProcedures", true);
  std::uint32_t count = 0;
  QmvHandle* functions = nullptr;
  const std::int32_t status = QmvGetMrexFunctions(m_Loader, &count, &functions);
  if (failed(status)) {
    api_free(functions);
    return status;
  }
  std::map<std::string, Procedure_Impl*> names;
  std::set<std::uint32_t> seen;
  for (std::uint32_t i = 0; i < count; ++i) {
    const QmvHandle f = functions[i];
    if (f == 0) continue;
    QmvHandle image = 0;
    if (failed(QmvGetMrexFunctionElf(f, &image))) {
      QmvCloseHandle(f);
      continue;
    }
    // Functions from an image that was not opened here are skipped.
    auto path = m_ImageNames.find(image);
    if (path == m_ImageNames.end()) {
      if (mrex_exec_log().isEnabled(vexaov::logERROR))
        mrex_exec_log().Get("[loadProcedures]: could not find elf for func", vexaov::logERROR);
      QmvCloseHandle(image);
      QmvCloseHandle(f);
      continue;
    }
    std::vector<MrexProcedure_Impl*> made;
    create_procedures(f, &path->second, made, 0);
    for (MrexProcedure_Impl* p : made) {
      if (!seen.insert(p->get_id()).second) {
        // The same function reached twice: the copy just created goes.
        for (auto it = m_Procedures.rbegin(); it != m_Procedures.rend(); ++it) {
          if ((*it)->get_id() == p->get_id()) {
            // The newest procedure with this id is the one just created, so searching from the
            // back removes it and keeps the first copy.
            m_Procedures.erase(std::next(it).base());
            break;
          }
        }
        continue;
      }
      const std::string key = plain_name(*p);
      auto clash = names.find(key);
      if (clash == names.end()) {
        names.emplace(key, p);
        continue;
      }
      // When two procedures share a name, both are renamed with their entry address. For example,
      // two procedures named foo at 0x1000 and 0x2000 become foo_0x1000 and foo_0x2000.
      Procedure_Impl* other = clash->second;
      names.erase(clash);
      other->set_name(address_name(*other));
      names.emplace(other->get_name(), other);
      p->set_name(address_name(*p));
      names.emplace(p->get_name(), p);
    }
    QmvCloseHandle(image);
    QmvCloseHandle(f);
  }
  names.emplace("<no debug info>", m_MrexNoDebugInfo.get());
  names.emplace("Unknown", m_MrexUnknown.get());
  // The id map is filled in name order; the two placeholder procedures are added under their own
  // names.
  for (const auto& named : names) {
    const auto id = static_cast<std::int32_t>(named.second->get_id());
    m_ProcedureIds.emplace(id, named.second);
  }
  api_free(functions);
  progress_line("loadProcedures", false);
  return status;
}

std::int32_t MrexExecutable_Impl::build_procedures_map() {
  const std::int32_t status = load_procedures();
  if (failed(status)) status_line("loadProcedures", status);
  for (const auto& p : m_Procedures) {
    // Zero-size procedures would give an empty interval, so they are left out.
    if (p->get_size() == 0) continue;
    const std::uint64_t start = p->get_address();
    // Adding to the interval map merges the sets where ranges overlap. For example, an outer
    // procedure at [0x100,0x140) and an inlined one at [0x110,0x120) give a segment [0x110,0x120)
    // that holds both.
    m_ProceduresMap += std::make_pair(boost::icl::interval<std::uint64_t>::right_open(start, start + p->get_size()),
                                      ProcedureSet{p.get()});
  }
  // An image without procedures gives an empty map: built all the same, not again for every instruction.
  if (!m_ProceduresMap.empty() || !failed(status)) m_MapBuilt.store(true, std::memory_order_release);
  return status;
}

const ProceduresMap& MrexExecutable_Impl::procedures_map() {
  if (m_MapBuilt.load(std::memory_order_acquire)) return m_ProceduresMap;
  std::lock_guard<std::recursive_mutex> guard(m_DataLock);
  if (m_ProceduresMap.empty()) {
    const std::int32_t status = build_procedures_map();
    if (failed(status)) {
      status_line("procedures map", status);
      m_ProceduresMap.clear();
    }
  }
  return m_ProceduresMap;
}

const ProcedureSet* MrexExecutable_Impl::segment_at(std::uint64_t address) {
  // Once built the map never changes; before that it is read under the lock that builds it.
  std::unique_lock<std::recursive_mutex> guard(m_DataLock, std::defer_lock);
  if (!m_MapBuilt.load(std::memory_order_acquire)) guard.lock();
  auto found = m_ProceduresMap.find(address);
  if (found == m_ProceduresMap.end() || found->second.empty()) return nullptr;
  return &found->second;
}

// The procedure with the greatest id is taken as the innermost. Null entries are logged and
// skipped, and the result is null only when no valid entry exists.
Procedure_Impl* MrexExecutable_Impl::greatest_id(const ProcedureSet& set, const char* where) {
  Procedure_Impl* best = nullptr;
  for (Procedure_Impl* p : set) {
    if (p == nullptr) {
      if (sym_impl_log().isEnabled(vexaov::logERROR)) sym_impl_log().Get(where, vexaov::logERROR);
      continue;
    }
    if (best == nullptr || p->get_id() > best->get_id()) best = p;
  }
  return best;
}

Procedure MrexExecutable_Impl::get_innermost_procedure_at_address(std::uint64_t address) {
  const ProcedureSet* set = segment_at(address);
  Procedure_Impl* best = set ? greatest_id(*set, "[populate_instruction] Invalid procedure") : nullptr;
  // Addresses not covered by any procedure resolve to the unknown procedure.
  return Procedure(best ? best : m_Unknown.get());
}

bool MrexExecutable_Impl::is_inline_entry_address(std::uint64_t address) {
  const ProcedureSet* set = segment_at(address);
  // A segment that holds a single procedure is never treated as an inline entry.
  if (set == nullptr || set->size() < 2) return false;
  Procedure_Impl* best = greatest_id(*set, "[populate_instruction] Invalid procedure");
  return best != nullptr && best->get_entry_address() == address;
}

Procedure MrexExecutable_Impl::get_procedure_by_id(std::int32_t id) {
  const ProcedureIdMap& ids = procedures();
  auto found = ids.find(id);
  return found == ids.end() ? Procedure() : Procedure(found->second);
}

Procedure MrexExecutable_Impl::get_procedure_at_address(std::uint64_t address) {
  // Goes through populate_instruction, so the procedure found is cached along with the
  // instruction.
  Instruction instruction = populate_instruction(address, false);
  return instruction ? instruction->get_procedure() : Procedure();
}

}  // namespace ov_sym_service
