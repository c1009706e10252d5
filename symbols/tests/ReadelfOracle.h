#pragma once
// Parser for the `readelf -W` answers captured beside the ELF fixtures (symbols/tests/fixtures/*.readelf).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace readelf {

struct Section {
    std::uint32_t index = 0;
    std::string name;
    std::string type;
    std::uint64_t address = 0, offset = 0, size = 0, entsize = 0, flags = 0;
    std::uint32_t link = 0, info = 0;
    std::uint64_t align = 0;
};

struct Segment {
    std::string type;
    std::uint64_t offset = 0, vaddr = 0, paddr = 0, filesz = 0, memsz = 0, align = 0;
    std::uint32_t flags = 0;  // PF_X 1, PF_W 2, PF_R 4
};

struct Symbol {
    std::uint64_t index = 0, value = 0, size = 0;
    std::string type, bind, ndx, name;
};

struct Relocation {
    std::uint64_t offset = 0, info = 0, symbolValue = 0;
    std::string type, symbolName;
    std::int64_t addend = 0;
    bool hasSymbol = false;
};

struct RelocationSection {
    std::string name;
    std::vector<Relocation> entries;
};

struct Answer {
    std::string type, machine;
    std::uint64_t entry = 0, flags = 0;
    std::vector<Section> sections;
    std::vector<Segment> segments;
    std::vector<Symbol> symtab, dynsym;
    std::vector<RelocationSection> relocations;
    std::vector<std::string> versionNames;  // from the version definition section
};

// Parses one captured answer; throws std::runtime_error when the file cannot be read.
Answer parse(const std::string& path);

std::uint32_t section_type_number(const std::string& name);  // 0xFFFFFFFF when unknown
std::uint8_t symbol_type_number(const std::string& name);
std::uint8_t symbol_bind_number(const std::string& name);

}  // namespace readelf
