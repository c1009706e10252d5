// The selection table, the option word of a range and of an address, and the decode call behind
// QmvMrexDisassemble and QmvGetMrexInstructionInfo.
#include "symbols/MrexDisassemblerSelection.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "common/ApiHeap.h"
#include "common/Log.h"
#include "disasm/dunecore/DncNames.h"
#include "symbols/Demangle.h"
#include "symbols/MrexObjects.h"
#include "symbols/MrexRelocation.h"
#include "symbols/RiscvAttributes.h"

namespace ryn {
namespace internal {

namespace {

// Chooses the disassembler plug-in for an ELF machine and turns an image range's header facts into
// that plug-in's option word. A machine is looked up first among the overrides set through
// set_disassembler_for_machine, then in the built-in switch, and select_disassembler copies the
// chosen plug-in into the loader. compute_options builds a range's option word once, by offering
// words to the plug-in's parse_options, and caches it with the fetch size. option_word adds a
// per-address compact flag on top of that. decode reads the code bytes, runs the plug-in and
// gathers the names of unresolved relocation symbols that fall inside the decoded instruction.
constexpr std::uint16_t kMachinePower32 = 20;
constexpr std::uint16_t kMachinePower64 = 21;
constexpr std::uint16_t kMachineArm = 40;
constexpr std::uint16_t kMachineAArch64 = 183;
constexpr std::uint16_t kMachineRiscv = 243;
constexpr std::uint16_t kMachineDunecore = 58;
constexpr std::uint16_t kMachineKspu = 190;
constexpr std::uint16_t kMachineKspuAlt = 16584;
constexpr std::int32_t kRiscvAttributesSection = 0x70000003;
constexpr std::uint8_t kElfClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint8_t kCompactCodeKind = 2;

// The plug-in, fetch size and release use per ELF machine.
bool table_row(std::uint16_t machine, DisassemblerSelection& selection)
{
    // Each row gives the plug-in, the bytes one decode fetches and whether the plug-in's release
    // hook is kept. Of the built-in rows, only RISC-V keeps its release hook. Both KSPU numbers
    // share one row, and so do both Power numbers.
    switch (machine) {
    case kMachinePower32:
    case kMachinePower64: selection = {&vexaov::disasm::powerDisassemblerPlugin(), 4, false}; return true;
    case kMachineDunecore:
        // The handler library names symbols in this system's demangled form.
        DNCDisasmLib::dnc_set_demangler(&Demangle);
        selection = {&vexaov::disasm::dunecoreDisassemblerPlugin(), 32, false};
        return true;
    case kMachineArm:
    case kMachineAArch64: selection = {&vexaov::disasm::armDisassemblerPlugin(), 4, false}; return true;
    case kMachineKspu:
    case kMachineKspuAlt: selection = {&vexaov::disasm::kspuDisassemblerPlugin(), 8, false}; return true;
    case kMachineRiscv: selection = {&vexaov::disasm::riscvDisassemblerPlugin(), 32, true}; return true;
    default: return false;
    }
}

// Holds the rows put in by set_disassembler_for_machine. The mutex serialises every read and write
// of the map.
struct Overrides {
    std::mutex mutex;
    std::map<std::uint16_t, DisassemblerSelection> rows;
};
Overrides& overrides()
{
    // The table is created once on first use and never deleted, so it stays valid even for calls
    // made while static objects are being destroyed.
    static Overrides* table = new Overrides;
    return *table;
}

vexaov::Log& logger()
{
    static vexaov::Log log("symbols.mrex");
    return log;
}

// The architecture text of a RISC-V image, or the default for its class when it names none.
std::int32_t riscv_arch(const InternalMrexSymEntry& range, std::string& arch)
{
    std::uint32_t count = 0;
    QmvHandle* sections = nullptr;
    std::int32_t rc = QmvGetElfSections(range.reader, &count, &sections);
    if (rc != QMV_S_OK) return rc;
    bool found = false;
    // Walks the section array from the last entry down to index 1 (for count 5: 4, 3, 2, 1), so
    // index 0 is never read. A null handle stops the walk with E_INVALIDARG. Only the first
    // attributes section met from the end is parsed.
    for (std::uint32_t i = count; rc == QMV_S_OK && i-- > 1;) {
        if (sections[i] == 0) {
            rc = QMV_E_INVALIDARG;
            break;
        }
        std::int32_t type = 0;
        // A section whose type cannot be read is skipped rather than treated as an error.
        if (QmvGetElfSectionType(sections[i], &type) != QMV_S_OK || type != kRiscvAttributesSection) continue;
        std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        rc = QmvGetElfSectionData(sections[i], &data, &size);
        if (rc == QMV_S_OK) rc = riscv_arch_from_attributes(data, size, arch, found);
        // The data buffer is freed whether or not parsing succeeded.
        api_free(data);
        break;
    }
    // Every section handle is closed and the array freed on every path, including after an error.
    for (std::uint32_t i = 0; i < count; ++i)
        if (sections[i] != 0) QmvCloseHandle(sections[i]);
    api_free(sections);
    if (rc != QMV_S_OK) return rc;
    if (!found) {
        // Without an architecture text the class decides: the 64-bit class gives rv64gc, any other
        // class gives rv32gc.
        arch = range.elfClass == kElfClass64 ? "rv64gc" : "rv32gc";
        if (logger().isEnabled(vexaov::logWARNING))
            logger().Get("RISC-V image without an architecture attribute: decoding as " + arch,
                         vexaov::logWARNING);
    }
    return QMV_S_OK;
}

}  // namespace

// An override row wins over the built-in table. The lock is held only for the override lookup, and
// table_row runs after the lock is released.
bool disassembler_for_machine(std::uint16_t machine, DisassemblerSelection& selection)
{
    {
        Overrides& o = overrides();
        std::lock_guard<std::mutex> guard(o.mutex);
        auto found = o.rows.find(machine);
        if (found != o.rows.end()) {
            selection = found->second;
            return true;
        }
    }
    return table_row(machine, selection);
}

// A null plug-in removes the override, so the built-in row applies again. Otherwise the row keeps
// the release hook only when the plug-in has one.
void set_disassembler_for_machine(std::uint16_t machine, const DisassemblerPlugin* plugin, std::uint32_t fetchSize)
{
    Overrides& o = overrides();
    std::lock_guard<std::mutex> guard(o.mutex);
    if (plugin == nullptr) o.rows.erase(machine);
    else o.rows[machine] = {plugin, fetchSize, plugin->release != nullptr};
}

// Stores the machine and core before the lookup, so both are set even when no plug-in serves the
// machine and E_INVALIDARG is returned. The plug-in is copied by value, and its release hook is
// cleared when the row does not keep it, so the destructor calls release only for rows that do.
// The result of filling the relocation handlers becomes the call's result.
std::int32_t InternalMrex::select_disassembler(const char* coreName, std::uint16_t machineNumber)
{
    machine = machineNumber;
    core = coreName;
    DisassemblerSelection selection;
    if (!disassembler_for_machine(machineNumber, selection)) return QMV_E_INVALIDARG;
    fetchSize = selection.fetchSize;
    plugin = *selection.plugin;
    if (!selection.hasRelease) plugin.release = nullptr;
    return relocations->fill(machineNumber);
}

// Asks the plug-in to parse a null-terminated list of words and ORs its answer into word. A
// negative plug-in result is returned and leaves word untouched; any other result counts as
// success. Without parse_options the call fails with E_UNEXPECTED.
std::int32_t InternalMrex::offer_option(const char* const* words, std::uint64_t& word)
{
    if (plugin.parse_options == nullptr) return QMV_E_UNEXPECTED;
    std::uint64_t answer = 0;
    const std::int32_t rc = plugin.parse_options(words, &answer);
    if (rc < 0) return rc;
    word |= answer;
    return QMV_S_OK;
}

// Builds the range's option word once and caches it, with the loader's fetch size, in a new option
// record. The first failure stops every later offer, and on failure no record is made, so
// option_word tries again next time. RISC-V ranges offer "64bit" for the 64-bit class, then the
// attributes section name with the architecture text. Other machines offer "littleEndian" for
// little-endian data and "64bit" for Power64 and AArch64.
std::int32_t InternalMrex::compute_options(InternalMrexSymEntry& range)
{
    std::uint64_t word = 0;
    std::int32_t rc = QMV_S_OK;
    auto offer = [&](const char* text) {
        const char* words[] = {text, nullptr};
        if (rc == QMV_S_OK) rc = offer_option(words, word);
    };
    if (range.machine == kMachineRiscv) {
        // The width comes from the architecture text when it names one, else from the class; RISC-V code is
        // little-endian whatever the data encoding says.
        if (range.elfClass == kElfClass64) offer("64bit");
        std::string arch;
        if (rc == QMV_S_OK) rc = riscv_arch(range, arch);
        if (rc == QMV_S_OK) {
            const char* words[] = {".riscv.attributes", arch.c_str(), nullptr};
            rc = offer_option(words, word);
        }
    } else {
        if (range.dataEncoding == kLittleEndian) offer("littleEndian");
        if (range.machine == kMachinePower64 || range.machine == kMachineAArch64) offer("64bit");
    }
    if (rc != QMV_S_OK) return rc;
    range.options = std::make_unique<MrexOptionRecord>();
    range.options->word = word;
    range.options->fetchSize = static_cast<std::int32_t>(fetchSize);
    return QMV_S_OK;
}

// Returns the cached word and fetch size, computing them first if the range has none. For Power
// and 32-bit ARM ranges, the code kind at the link address is checked. A compact kind adds the
// plug-in's answer for "compact" to the returned word only; the cached record is not changed. A
// failed code-kind query leaves the word as cached.
std::int32_t InternalMrex::option_word(InternalMrexSymEntry& range, std::uint64_t link, std::uint64_t& word,
                                       std::int32_t& fetch)
{
    if (!range.options) {
        const std::int32_t rc = compute_options(range);
        if (rc != QMV_S_OK) return rc;
    }
    word = range.options->word;
    fetch = range.options->fetchSize;
    if (range.machine == kMachinePower32 || range.machine == kMachinePower64 || range.machine == kMachineArm) {
        if (range.reader == 0) return QMV_E_UNEXPECTED;
        std::uint8_t kind = 0;
        if (QmvGetElfCodeKind(range.reader, link, &kind) == QMV_S_OK && kind == kCompactCodeKind) {
            const char* words[] = {"compact", nullptr};
            return offer_option(words, word);
        }
    }
    return QMV_S_OK;
}

std::int32_t InternalMrex::decode(std::uint64_t address, std::uint8_t** bytes, char** mnemonic, char** operands,
                                  char** comment, InstructionInfo* info, char** symbols)
{
    // Clears the byte and symbol outputs first, so callers see null on failure.
    if (bytes) *bytes = nullptr;
    if (symbols) *symbols = nullptr;
    MrexCode code;
    std::int32_t rc = read_code(address, code);
    if (rc != QMV_S_OK) return rc;
    rc = plugin.disassemble(core.c_str(), code.options, code.block, code.length, address, mnemonic, operands, comment,
                            info);
    // The fetched block is handed to the caller when bytes is requested and decoding succeeds, and
    // freed otherwise.
    if (rc >= 0 && bytes) *bytes = code.block;
    else api_free(code.block);
    if (rc >= 0 && symbols) {
        std::string joined;
        for (const auto& unresolved : code.unresolved) {
            // Unresolved symbols count only when their offset lies inside the decoded instruction.
            // With info->length 4, names at offsets 0 and 2 are joined as "a, b" and a name at
            // offset 6 is dropped. When no name matches, symbols stays null.
            if (static_cast<std::int64_t>(unresolved.first) >= info->length) continue;
            if (!joined.empty()) joined += ", ";
            joined += unresolved.second;
        }
        if (!joined.empty()) *symbols = api_strdup(joined.c_str());
    }
    return rc;
}

}  // namespace internal
}  // namespace ryn
