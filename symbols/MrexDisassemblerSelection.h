#pragma once
// Which disassembler plug-in decodes the code of an ELF machine, and how many bytes one decode fetches.
#include <cstdint>

#include "disasm/plugin/DisassemblerPlugin.h"

namespace ryn {
namespace internal {

struct DisassemblerSelection {
    const DisassemblerPlugin* plugin = nullptr;
    std::uint32_t fetchSize = 0;
    bool hasRelease = false;
};

// The row of a machine; false for a machine that no plug-in serves.
bool disassembler_for_machine(std::uint16_t machine, DisassemblerSelection& selection);

// Puts a plug-in under a machine in place of the table's row (a null plug-in removes it again). Used where a
// plug-in is wired from outside the table, for example a recording stub in tests.
void set_disassembler_for_machine(std::uint16_t machine, const DisassemblerPlugin* plugin, std::uint32_t fetchSize);

}  // namespace internal
}  // namespace ryn
