// Opens arbitrary bytes as an ELF image through the C-style interface and runs every kind of query on it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "symbols/ElfInterface.h"

namespace {

void close_list(std::uint32_t count, QmvHandle* items)
{
    for (std::uint32_t i = 0; i < count; ++i) QmvCloseHandle(items[i]);
    std::free(items);
}

void query(QmvHandle reader)
{
    std::uint32_t count = 0;
    QmvHandle* items = nullptr;
    if (QmvGetElfSections(reader, &count, &items) == QMV_S_OK) {
        for (std::uint32_t i = 0; i < count && i < 64; ++i) {
            std::uint8_t* data = nullptr;
            std::uint32_t size = 0;
            if (QmvGetElfSectionData(items[i], &data, &size) == QMV_S_OK) std::free(data);
        }
        close_list(count, items);
    }
    if (QmvGetElfSymEntries(reader, &count, &items) == QMV_S_OK) {
        for (std::uint32_t i = 0; i < count && i < 16; ++i) {
            std::uint64_t address = 0, size = 0;
            QmvGetElfSymEntryAddress(items[i], &address);
            QmvGetElfSymEntrySize(items[i], &size);
            std::uint8_t* code = nullptr;
            std::uint32_t got = 0;
            if (QmvReadElfCode(reader, address, address + (size < 256 ? size : 256), &code, &got) == QMV_S_OK)
                std::free(code);
            std::uint32_t relCount = 0;
            QmvHandle* rels = nullptr;
            if (QmvGetElfRelaEntries(items[i], address, address + size, &relCount, &rels) == QMV_S_OK) {
                for (std::uint32_t k = 0; k < relCount && k < 8; ++k) {
                    char* name = nullptr;
                    QmvGetElfRelaEntrySymbolName(rels[k], &name);
                    std::free(name);
                }
                close_list(relCount, rels);
            }
            std::uint8_t kind = 0;
            QmvGetElfCodeKind(reader, address, &kind);
            std::uint32_t symCount = 0;
            QmvHandle* symbols = nullptr;
            if (QmvGetElfSymbolsByAddress(reader, address, &symCount, &symbols) == QMV_S_OK) close_list(symCount, symbols);
        }
        close_list(count, items);
    }
    if (QmvGetElfFunctionsInRange(reader, 0, ~0ull, &count, &items) == QMV_S_OK) {
        for (std::uint32_t i = 0; i < count && i < 32; ++i) {
            char* name = nullptr;
            QmvGetElfFunctionName(items[i], &name);
            std::free(name);
            std::uint32_t inner = 0;
            QmvHandle* inlined = nullptr;
            if (QmvGetElfInlinedFunctions(items[i], &inner, &inlined) == QMV_S_OK) close_list(inner, inlined);
        }
        close_list(count, items);
    }
    QmvHandle symbol = 0;
    if (QmvGetElfSymbolByName(reader, "main", &symbol) == QMV_S_OK) QmvCloseHandle(symbol);
    if (QmvGetElfFileEntries(reader, &count, &items) == QMV_S_OK) close_list(count, items);
    if (QmvGetElfOverlayEntries(reader, &count, &items) == QMV_S_OK) close_list(count, items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader opens images by path: each input goes into one in-memory file made once, so an input costs no
    // file-system write (a file on disk paid for a create, a truncate and a write-back every time). The input
    // overwrites the previous one and the file is then cut to its length, so the pages already held are reused.
    static const int fd = memfd_create("elf_fuzz_input", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0) return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return 0;
    QmvHandle reader = 0;
    if (QmvOpenElf(path.c_str(), &reader) == QMV_S_OK) {
        query(reader);
        QmvCloseHandle(reader);
    }
    return 0;
}
