// A fake executable scripted as rows (address: size, kind, conditional, target) and helpers that build Nexus
// messages, run a decoder and describe its events in one short line each.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"
#include "analysisdata/TraceEvents.h"
#include "nexus.decoder/NexusDecoder.h"
#include "nexus.parser/NexusMessage.h"

namespace nexus_test {

// Each kind makes ScriptedExecutable build a different instruction class for a row: Plain a bare
// ScriptedInstruction, and Call, Branch or Return the subclass that also implements the matching
// Call_Impl, Branch_Impl or Return_Impl.
enum class Kind { Plain, Call, Branch, Return };

// Address and size have no defaults, so a braced row must give both; {0x1000, 4} alone is a plain
// unconditional 4-byte instruction at 0x1000.
struct Row {
  std::uint64_t address;
  std::uint32_t size;
  Kind kind = Kind::Plain;
  bool conditional = false;
  // Because target() tests this field for zero, a row at address 0 can never be reached as a
  // static target.
  std::uint64_t target = 0;  // 0: no static target
};

// Declared ahead because ScriptedInstruction keeps a pointer to its owner and target() needs the
// complete class.
class ScriptedExecutable;

// One shared procedure named "f" at address 0 stands for every scripted instruction; the
// executable owns it as m_Procedure.
class ScriptedProcedure : public ov_sym_service::Procedure_Impl {
 public:
  std::string get_name() override { return "f"; }
  std::uint64_t get_address() override { return 0; }
  ov_sym_service::SourceLocation source_location() override { return {}; }
  std::int32_t get_image_index() override { return 0; }
};

class ScriptedInstruction : public virtual ov_sym_service::Instruction_Impl {
 public:
  // Owner and procedure are borrowed pointers; both live in the ScriptedExecutable that also owns
  // this instruction, so they outlive it.
  ScriptedInstruction(ScriptedExecutable* owner, const Row& row, ScriptedProcedure* procedure)
      : m_Owner(owner), m_Row(row), m_Procedure(procedure) {}
  ov_sym_service::Procedure get_procedure() override { return ov_sym_service::Procedure(m_Procedure); }
  std::uint64_t get_runtime_address() override { return m_Row.address; }
  ov_sym_service::SourceLocation source_location() override { return {}; }
  std::uint32_t get_size() override { return m_Row.size; }
  std::string get_disassembly() override { return "op"; }
  std::string get_comment() override { return ""; }
  bool is_conditional() override { return m_Row.conditional; }

 protected:
  // Defined after ScriptedExecutable, because it calls the owner's populate_instruction.
  inline ov_sym_service::Instruction target();
  ScriptedExecutable* m_Owner;
  // The row is held by value, so the caller's vector need not outlive the executable.
  Row m_Row;
  ScriptedProcedure* m_Procedure;
};

class ScriptedCall : public ScriptedInstruction, public ov_sym_service::Call_Impl {
 public:
  using ScriptedInstruction::ScriptedInstruction;
  // Gives the decoder this object as a call; the other kinds keep whatever the base class returns.
  ov_sym_service::Call_Impl* as_call() override { return this; }
  // The target is looked up at each call through the owner's map, not cached at construction.
  ov_sym_service::Instruction get_target() override { return target(); }
};

class ScriptedBranch : public ScriptedInstruction, public ov_sym_service::Branch_Impl {
 public:
  using ScriptedInstruction::ScriptedInstruction;
  ov_sym_service::Branch_Impl* as_branch() override { return this; }
  ov_sym_service::Instruction get_target() override { return target(); }
};

class ScriptedReturn : public ScriptedInstruction, public ov_sym_service::Return_Impl {
 public:
  using ScriptedInstruction::ScriptedInstruction;
  // Returns get no get_target override, so a row's target field is unused for Kind::Return.
  ov_sym_service::Return_Impl* as_return() override { return this; }
};

class ScriptedExecutable : public ov_sym_service::Executable_Impl {
 public:
  // One instruction per row, keyed by address; a later row with the same address replaces the
  // earlier one's instruction.
  explicit ScriptedExecutable(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      std::unique_ptr<ov_sym_service::Instruction_Impl> instruction;
      switch (row.kind) {
        case Kind::Plain: instruction = std::make_unique<ScriptedInstruction>(this, row, &m_Procedure); break;
        case Kind::Call: instruction = std::make_unique<ScriptedCall>(this, row, &m_Procedure); break;
        case Kind::Branch: instruction = std::make_unique<ScriptedBranch>(this, row, &m_Procedure); break;
        case Kind::Return: instruction = std::make_unique<ScriptedReturn>(this, row, &m_Procedure); break;
      }
      m_Instructions[row.address] = std::move(instruction);
    }
  }
  const std::vector<std::string>& get_file_names() override { return m_Files; }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> getCodeSymEntries() override { return {}; }
  // One byte per code address, so row addresses and sizes are byte counts.
  std::uint32_t getBytesPerCodeAddress() override { return 1; }
  // Only an exact row address matches; an address inside an instruction or beyond the rows yields
  // an empty Instruction handle, and the flag is ignored.
  ov_sym_service::Instruction populate_instruction(std::uint64_t address, bool) override {
    auto it = m_Instructions.find(address);
    return it != m_Instructions.end() ? ov_sym_service::Instruction(it->second.get()) : ov_sym_service::Instruction();
  }

 private:
  std::vector<std::string> m_Files{"scripted.elf"};
  ScriptedProcedure m_Procedure;
  // The unique_ptrs never move their objects, so pointers handed out in Instruction handles stay
  // valid while the executable lives.
  std::map<std::uint64_t, std::unique_ptr<ov_sym_service::Instruction_Impl>> m_Instructions;
};

// Empty handle when the row has no target or no row sits at the target address.
inline ov_sym_service::Instruction ScriptedInstruction::target() {
  return m_Row.target ? m_Owner->populate_instruction(m_Row.target, false) : ov_sym_service::Instruction();
}

// An executable handle that owns its scripted implementation.
inline std::shared_ptr<ov_sym_service::Executable> makeExecutable(const std::vector<Row>& rows) {
  // The handle is deleted before the implementation, so the implementation is still alive while
  // the handle is destroyed.
  auto* impl = new ScriptedExecutable(rows);
  return std::shared_ptr<ov_sym_service::Executable>(new ov_sym_service::Executable(impl),
                                                     [impl](ov_sym_service::Executable* handle) {
                                                       delete handle;
                                                       delete impl;
                                                     });
}

struct Field {
  std::string name;
  std::uint64_t value;
  // message() builds each field as a FixedBitset of this many bits from value.
  unsigned width = 32;
};

// A parsed message: TCODE first, then the fields in the order given.
inline std::shared_ptr<vexaov::NexusMessage> message(unsigned tcode, const std::vector<Field>& fields,
                                                     std::uint32_t sourceId = 0) {
  // TCODE is always first and 6 bits wide, ahead of the caller's fields.
  std::vector<std::string> names{"TCODE"};
  std::vector<vexaov::FixedBitset> values{vexaov::FixedBitset(6, tcode)};
  for (const Field& f : fields) {
    names.push_back(f.name);
    values.emplace_back(f.width, f.value);
  }
  // The message name is "M" plus the TCODE, e.g. "M9" for a sync; sourceId defaults to 0.
  return std::make_shared<vexaov::NexusMessage>("M" + std::to_string(tcode), names, values, sourceId);
}

// All bits set: what the decoder leaves in a source's addresses once its PC is lost.
constexpr std::uint64_t kUnknown = ~std::uint64_t(0);

inline std::string hexText(std::uint64_t value) {
  std::ostringstream out;
  // Lowercase hex with no padding, e.g. 4096 prints as "0x1000".
  out << "0x" << std::hex << value;
  return out.str();
}

// "Linear 0x100 n2", "Function Call 0x100 0x108->0x200 n2", "Info: text", "Error: first line".
inline std::string describe(const vexaov::TraceEvent& event) {
  // The casts are tried in order and the first match decides the form; an event that matches none
  // prints only its type name.
  const std::string type = event.getTypeName();
  if (auto* info = dynamic_cast<const vexaov::InfoEvent*>(&event)) return "Info: " + info->getText();
  // Only the first line of an error text is kept; without a newline find returns npos and substr
  // keeps the whole text.
  if (auto* error = dynamic_cast<const vexaov::ErrorEvent*>(&event))
    return "Error: " + error->getText().substr(0, error->getText().find('\n'));
  if (auto* flow = dynamic_cast<const vexaov::AsmCOFProgramTraceEvent*>(&event))
    return type + " " + hexText(flow->getAddress()) + " " + hexText(flow->getSourceAddress()) + "->" +
           hexText(flow->getTargetAddress()) + " n" + std::to_string(flow->getExecHistory().size());
  if (auto* program = dynamic_cast<const vexaov::AsmProgramTraceEvent*>(&event))
    return type + " " + hexText(program->getAddress()) + " n" + std::to_string(program->getExecHistory().size());
  return type;
}

inline std::vector<std::string> describe(const Nexus::EventList& events) {
  std::vector<std::string> lines;
  // One line per event, in decode order, so line i describes events[i].
  for (const auto& event : events) lines.push_back(describe(*event));
  return lines;
}

// One decoder of the architecture with one program-trace client (source 0) on the scripted rows.
struct Rig {
  explicit Rig(std::uint32_t arch, const std::vector<Row>& rows, bool timestamps = false)
      : decoder(Nexus::createNexusDecoder(arch, 2)) {
    // With no rows the executable stays null and the client is configured without one.
    if (!rows.empty()) executable = makeExecutable(rows);
    // Only source 0 gets a program-trace client; the timestamps flag sets whether messages are
    // expected to carry TSTAMP.
    decoder->configureProgramTraceClient(0, {}, executable, 0, 0, timestamps, nullptr, false);
  }
  Nexus::DecoderContextImpl& context() const {
    // Both casts assume the concrete decoder and context types; the dynamic_cast on a reference
    // throws std::bad_cast if the context is another type.
    return dynamic_cast<Nexus::DecoderContextImpl&>(*static_cast<Nexus::Decoder_OV&>(*decoder).context());
  }
  // map::at throws std::out_of_range if no client exists for source 0.
  Nexus::NexusClientInfo& client() const { return context().getProgramTraceInfoMap().at(0); }
  Nexus::NexusClientInfo::ProgramTraceInfo& program() const { return *client().programTrace; }
  // Places the source at PC (and the reference address) as a sync would.
  void at(std::uint64_t pc) const {
    // Sets both addresses and the synchronized flag directly, without decoding any sync message.
    program().currentAddress = program().lastAddress = pc;
    program().synchronized = true;
  }
  std::vector<std::string> run(const std::vector<std::shared_ptr<vexaov::NexusMessage>>& messages) {
    // Cleared on each run, so events and the returned lines hold only this call's output.
    events.clear();
    decoder->decode(messages, events);
    return describe(events);
  }

  std::shared_ptr<ov_sym_service::Executable> executable;
  std::shared_ptr<Nexus::Decoder> decoder;
  Nexus::EventList events;
};

}  // namespace nexus_test
