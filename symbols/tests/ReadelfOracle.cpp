/*
 * Parses a saved readelf text dump into an Answer, line by line with regular expressions. Heading
 * lines choose where later symbol or relocation rows go, and a blank line ends that run; other
 * lines are tried as header fields, section rows, segment rows and version names. An unreadable
 * file throws runtime_error. The lookup functions turn readelf's type and binding names into
 * numbers and return an all-ones value for a name they do not know.
 */
#include "ReadelfOracle.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace readelf {

namespace {

std::uint64_t hex(const std::string& s)
{
    // An empty capture gives 0 instead of letting stoull throw.
    return s.empty() ? 0 : std::stoull(s, nullptr, 16);
}

std::uint64_t number(const std::string& s)
{
    // The size column may be decimal or 0x-prefixed hex: "24" gives 24 and "0x1234" gives 4660.
    if (s.rfind("0x", 0) == 0) return std::stoull(s.substr(2), nullptr, 16);
    return std::stoull(s, nullptr, 10);
}

std::uint64_t section_flags(const std::string& letters)
{
    // Sets one bit per readelf flag letter and ignores letters it does not know: "AX" gives 0x2 |
    // 0x4 = 0x6.
    std::uint64_t f = 0;
    for (char c : letters) {
        switch (c) {
        case 'W': f |= 0x1; break;
        case 'A': f |= 0x2; break;
        case 'X': f |= 0x4; break;
        case 'M': f |= 0x10; break;
        case 'S': f |= 0x20; break;
        case 'I': f |= 0x40; break;
        case 'L': f |= 0x80; break;
        case 'G': f |= 0x200; break;
        case 'T': f |= 0x400; break;
        default: break;
        }
    }
    return f;
}

}  // namespace

std::uint32_t section_type_number(const std::string& name)
{
    // Three attribute section names share 0x70000003, so a number cannot be turned back into a
    // single name.
    static const std::map<std::string, std::uint32_t> types = {
        {"NULL", 0},         {"PROGBITS", 1},          {"SYMTAB", 2},        {"STRTAB", 3},
        {"RELA", 4},         {"HASH", 5},              {"DYNAMIC", 6},       {"NOTE", 7},
        {"NOBITS", 8},       {"REL", 9},               {"DYNSYM", 11},       {"INIT_ARRAY", 14},
        {"FINI_ARRAY", 15},  {"GROUP", 17},            {"GNU_HASH", 0x6ffffff6}, {"VERDEF", 0x6ffffffd},
        {"VERNEED", 0x6ffffffe}, {"VERSYM", 0x6fffffff}, {"ARM_EXIDX", 0x70000001},
        {"ARM_ATTRIBUTES", 0x70000003}, {"RISCV_ATTRIBUTES", 0x70000003}, {"AARCH64_ATTRIBUTES", 0x70000003},
        {"GNU_ATTRIBUTES", 0x6ffffff5},
    };
    auto it = types.find(name);
    return it == types.end() ? 0xFFFFFFFFu : it->second;
}

std::uint8_t symbol_type_number(const std::string& name)
{
    static const std::map<std::string, std::uint8_t> types = {
        {"NOTYPE", 0}, {"OBJECT", 1}, {"FUNC", 2}, {"SECTION", 3}, {"FILE", 4}, {"COMMON", 5}, {"TLS", 6}};
    auto it = types.find(name);
    return it == types.end() ? 0xFF : it->second;
}

std::uint8_t symbol_bind_number(const std::string& name)
{
    if (name == "LOCAL") return 0;
    if (name == "GLOBAL") return 1;
    if (name == "WEAK") return 2;
    return 0xFF;
}

Answer parse(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Answer a;
    const std::regex typeRe(R"(^\s+Type:\s+(\S+))");
    const std::regex machineRe(R"(^\s+Machine:\s+(.*)$)");
    const std::regex entryRe(R"(^\s+Entry point address:\s+0x([0-9a-f]+))");
    const std::regex flagsRe(R"(^\s+Flags:\s+0x([0-9a-f]+))");
    const std::regex sectionRe(
        R"(^\s*\[\s*(\d+)\]\s(.*?)\s+(\S+)\s+([0-9a-f]{8,16})\s+([0-9a-f]{6,})\s+([0-9a-f]{6,})\s+([0-9a-f]{2})\s+([A-Za-z]*)\s+(\d+)\s+(\d+)\s+(\d+)\s*$)");
    const std::regex segmentRe(
        R"(^\s+(\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s(.{3})\s+0x([0-9a-f]+)\s*$)");
    const std::regex symtabHeadRe(R"(^Symbol table '(\S+)' contains)");
    const std::regex symbolRe(
        R"(^\s*(\d+):\s+([0-9a-f]+)\s+(0x[0-9a-f]+|\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s?(.*)$)");
    const std::regex relocHeadRe(R"(^Relocation section '(\S+)' at offset)");
    const std::regex relocRe(R"(^([0-9a-f]{8,16})\s+([0-9a-f]{8,16})\s+(\S+)\s*(.*)$)");
    const std::regex versionRe(R"(Index: \d+\s+Cnt: \d+\s+Name: (\S+))");

    std::string line;
    // At most one of these two pointers is set at a time; each heading sets one and clears the
    // other.
    std::vector<Symbol>* symbols = nullptr;
    RelocationSection* relocs = nullptr;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, symtabHeadRe)) {
            symbols = m[1] == ".dynsym" ? &a.dynsym : &a.symtab;
            relocs = nullptr;
            continue;
        }
        if (std::regex_search(line, m, relocHeadRe)) {
            a.relocations.push_back(RelocationSection{m[1], {}});
            // The pointer is taken after push_back, because the push may move the sections already
            // stored.
            relocs = &a.relocations.back();
            symbols = nullptr;
            continue;
        }
        if (line.empty()) {
            symbols = nullptr;
            relocs = nullptr;
            continue;
        }
        if (symbols && std::regex_match(line, m, symbolRe)) {
            Symbol s;
            s.index = std::stoull(m[1]);
            s.value = hex(m[2]);
            s.size = number(m[3]);
            s.type = m[4];
            s.bind = m[5];
            // The sixth capture is matched but not kept.
            s.ndx = m[7];
            s.name = m[8];
            symbols->push_back(s);
            continue;
        }
        if (relocs && std::regex_match(line, m, relocRe)) {
            Relocation r;
            r.offset = hex(m[1]);
            r.info = hex(m[2]);
            r.type = m[3];
            std::istringstream rest(m[4].str());
            std::vector<std::string> tok;
            for (std::string t; rest >> t;) tok.push_back(t);
            // "<value> <name> + <addend>", "<value> <name>" (REL), or just "<addend>" without a symbol.
            if (tok.size() >= 2 && tok[0].find_first_not_of("0123456789abcdef") == std::string::npos &&
                (tok.size() == 2 || tok[tok.size() - 2] == "+" || tok[tok.size() - 2] == "-")) {
                r.hasSymbol = true;
                r.symbolValue = hex(tok[0]);
                if (tok.size() >= 4) {
                    r.symbolName = tok[1];
                    const std::int64_t v = static_cast<std::int64_t>(hex(tok.back()));
                    // A "-" sign makes the addend negative, so "foo - 10" gives -0x10.
                    r.addend = tok[tok.size() - 2] == "-" ? -v : v;
                } else {
                    r.symbolName = tok[1];
                }
            } else if (tok.size() == 1) {
                r.addend = static_cast<std::int64_t>(hex(tok[0]));
            }
            relocs->entries.push_back(r);
            continue;
        }
        // Only the first Type and Machine lines are kept, while later entry and flags lines
        // overwrite earlier ones. A line taken by one branch of this chain is not tried against
        // the later ones.
        if (std::regex_search(line, m, typeRe) && a.type.empty()) a.type = m[1];
        else if (std::regex_search(line, m, machineRe) && a.machine.empty()) a.machine = m[1];
        else if (std::regex_search(line, m, entryRe)) a.entry = hex(m[1]);
        else if (std::regex_search(line, m, flagsRe)) a.flags = hex(m[1]);
        else if (std::regex_match(line, m, sectionRe)) {
            Section s;
            s.index = static_cast<std::uint32_t>(std::stoul(m[1]));
            s.name = m[2];
            s.type = m[3];
            s.address = hex(m[4]);
            s.offset = hex(m[5]);
            s.size = hex(m[6]);
            s.entsize = hex(m[7]);
            s.flags = section_flags(m[8]);
            s.link = static_cast<std::uint32_t>(std::stoul(m[9]));
            s.info = static_cast<std::uint32_t>(std::stoul(m[10]));
            s.align = std::stoull(m[11]);
            a.sections.push_back(s);
        } else if (std::regex_match(line, m, segmentRe)) {
            Segment g;
            g.type = m[1];
            g.offset = hex(m[2]);
            g.vaddr = hex(m[3]);
            g.paddr = hex(m[4]);
            g.filesz = hex(m[5]);
            g.memsz = hex(m[6]);
            const std::string f = m[7];
            // The three-character flag column becomes bits R=4, W=2 and E=1: "R E" gives 5.
            g.flags = (f.find('R') != std::string::npos ? 4 : 0) | (f.find('W') != std::string::npos ? 2 : 0) |
                      (f.find('E') != std::string::npos ? 1 : 0);
            g.align = hex(m[8]);
            a.segments.push_back(g);
        } else if (std::regex_search(line, m, versionRe)) {
            a.versionNames.push_back(m[1]);
        }
    }
    return a;
}

}  // namespace readelf
