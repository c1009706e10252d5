// Construction, image loading, the thin queries over the MREX loader, disassembly texts and teardown.
#include "sym.services/MrexExecutable.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/ApiHeap.h"
#include "sym.services/MrexInstruction.h"
#include "sym.services/MrexProcedure.h"
#include "sym.services/StatusText.h"

namespace ov_sym_service {

namespace {

bool failed(std::int32_t status) { return status < 0; }

// Frees a C-heap block handed out by the symbol library when it goes out of scope.
template <class T>
struct HeapBlock {
  T* block = nullptr;
  ~HeapBlock() { api_free(block); }
};

}  // namespace

// Only the first image, in map order, is checked for existence and used to read the ELF machine;
// the loader is then made for that machine. With an empty map the constructor returns straight
// away, so the loader handle stays 0 and no procedures are built.
MrexExecutable_Impl::MrexExecutable_Impl(const ImageMap& images, const std::string& core)
    : m_Unknown(std::make_unique<Unknown_Procedure_Impl>(this, -1, 0, "<no debug info>")),
      m_MrexNoDebugInfo(std::make_unique<Unknown_Procedure_Impl>(this, 0, 0, "<no debug info>")),
      m_MrexUnknown(std::make_unique<Unknown_Procedure_Impl>(this, 0, 1, "Unknown")) {
  progress_line("construct", true);
  // Nothing to load: no loader is created, and later queries pass a zero loader handle to the
  // library.
  if (images.empty()) return;
  const std::string& first = images.begin()->first;
  std::error_code error;
  if (!std::filesystem::exists(first, error) || error)
    throw MrexError(1, "Could not find file `" + first + "`", __FILE__, __LINE__);
  try {
    progress_line("getElfMachine", true);
    std::uint16_t machine = 0;
    std::int32_t status = 0;
    // The handle is cached in m_OpenImages, so load_images later reuses it instead of opening the
    // file a second time.
    const QmvHandle elf = open_image(first, status);
    QmvHandle header = 0;
    status = QmvGetElfHeader(elf, &header);
    if (!failed(status)) status = QmvGetElfHeaderMachine(header, &machine);
    // The header handle is closed before status is checked, so it is released on both the success
    // and failure paths.
    if (header != 0) QmvCloseHandle(header);
    progress_line("getElfMachine", false);
    if (failed(status)) {
      status_line("getElfMachine", status);
      machine = 0;
    }
    // A machine value of 0 is treated the same as a failed read.
    if (machine == 0) throw MrexError(0, "Could not get elf machine for " + first, __FILE__, __LINE__);
    status = QmvCreateMrex(&m_Loader, core.c_str(), machine);
    if (failed(status)) {
      m_Loader = 0;
      status_line("construct", status);
      throw MrexError(status, "Could not create mrex for " + first, __FILE__, __LINE__);
    }
    std::uint64_t options = 0;
    status = QmvGetMrexOptions(m_Loader, &options);
    if (failed(status)) {
      status_line("construct", status);
      throw MrexError(status, "Could not get options for MREX handler " + first, __FILE__, __LINE__);
    }
    // OR keeps every option the loader already had and only adds the undefined-symbol flag.
    status = QmvSetMrexOptions(m_Loader, options | MREX_OPT_UNDEF_SYMBOL);
    if (failed(status)) {
      status_line("construct", status);
      throw MrexError(status, "Failed to set MREX_OPT_UNDEF_SYMBOL option " + first, __FILE__, __LINE__);
    }
  } catch (const MrexError&) {
    // Closes the first image and any loader made so far before rethrowing, because the destructor
    // does not run for a constructor that throws.
    close_everything();
    throw;
  }
  // Image loading and procedure building are outside the try, so their failures are only logged
  // and construction still succeeds.
  load_images(images);
  // Builds the id map now, so later calls to procedures() find it filled and take no lock.
  procedures();
  progress_line("construct", false);
}

// Returns the cached handle for a path that is already open, with status 0. A newly opened handle
// is stored under both path and handle; load_procedures uses the handle-to-path map to find the
// image a function belongs to. A handle of 0 with a successful status is returned without being
// cached.
QmvHandle MrexExecutable_Impl::open_image(const std::string& path, std::int32_t& status) {
  status = 0;
  auto found = m_OpenImages.find(path);
  if (found != m_OpenImages.end()) return found->second;
  progress_line("getElfHandle", true);
  QmvHandle handle = 0;
  status = QmvOpenElf(path.c_str(), &handle);
  progress_line("getElfHandle", false);
  if (failed(status)) {
    status_line("Failed to open ELF file: " + path, status);
    return 0;
  }
  if (handle == 0) return 0;
  m_OpenImages[path] = handle;
  m_ImageNames[handle] = path;
  return handle;
}

// Images are loaded in map order. The first path that cannot be opened stops the loop: earlier
// images stay loaded and later ones are skipped. A path is added to m_LoadedPaths even if its load
// step only logged an error.
void MrexExecutable_Impl::load_images(const ImageMap& images) {
  progress_line("loadExecutablesInMrex", true);
  for (const auto& image : images) {
    std::int32_t status = 0;
    const QmvHandle elf = open_image(image.first, status);
    if (failed(status)) {
      status_line("Failed to open test ELF file: " + image.first, status);
      return;
    }
    load_image(image.first, elf, image.second);
    m_LoadedPaths.push_back(image.first);
  }
  progress_line("loadExecutablesInMrex", false);
}

// Each overlay is loaded at its own load address from the code or data section that holds its
// address. An image without overlays falls back to loading its symbol entries from loadAddress.
void MrexExecutable_Impl::load_image(const std::string&, QmvHandle elf, std::uint64_t loadAddress) {
  progress_line("LoadElfInMrex", true);
  if (m_Loader == 0 || elf == 0) return;
  std::uint32_t count = 0;
  HeapBlock<QmvHandle> overlays;
  std::int32_t status = QmvGetElfOverlayEntries(elf, &count, &overlays.block);
  if (failed(status)) {
    status_line("LoadElfInMrex", status);
    return;
  }
  if (count == 0) {
    load_by_sym_entries(elf, loadAddress);
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const QmvHandle overlay = overlays.block[i];
    if (overlay == 0) {
      status_line("LoadElfInMrex", QMV_E_POINTER);
      continue;
    }
    std::uint64_t address = kNoAddress, load = kNoAddress, size = kNoAddress;
    std::int32_t access = -1;
    status = QmvGetElfOvlEntryAddress(overlay, &address);
    if (!failed(status)) status = QmvGetElfOvlEntryLoadAddress(overlay, &load);
    if (!failed(status)) status = QmvGetElfOvlEntrySize(overlay, &size);
    if (!failed(status)) status = QmvGetElfOvlEntryAccess(overlay, &access);
    // Each overlay handle is closed as soon as its four values are read, and its slot is zeroed so
    // the cleanup loop below does not close it again.
    QmvCloseHandle(overlay);
    overlays.block[i] = 0;
    if (failed(status)) break;
    // An overlay of size zero has nothing to place and is skipped.
    if (size == 0) continue;
    QmvHandle section = 0;
    // Bit 0 of the access value picks between a code-section lookup and a data-section lookup.
    status = (access & 1) ? QmvGetElfCodeSectionEntry(elf, address, &section)
                          : QmvGetElfDataSectionEntry(elf, address, &section);
    if (failed(status)) break;
    status = QmvLoadMrexElf(m_Loader, load, section, elf);
    const std::int32_t closed = QmvCloseHandle(section);
    if (failed(status) || failed(closed)) {
      status = failed(status) ? status : closed;
      break;
    }
  }
  // Closes the overlay handles that were not reached because the loop above broke early.
  for (std::uint32_t i = 0; i < count; ++i)
    if (overlays.block[i] != 0) QmvCloseHandle(overlays.block[i]);
  if (failed(status)) {
    status_line("LoadElfInMrex", status);
    return;
  }
  progress_line("LoadElfInMrex", false);
}

// Entries are placed one after another. For example, with loadAddress 0x8000 and sizes 0x100 and
// 0x40, the entries go to 0x8000 and 0x8100. When loadAddress is kNoAddress, each entry is placed
// at its own address instead. Errors are logged for each entry and the loop goes on; every entry
// handle is closed.
void MrexExecutable_Impl::load_by_sym_entries(QmvHandle elf, std::uint64_t loadAddress) {
  progress_line("LoadElfBySymEntries", true);
  std::uint32_t count = 0;
  HeapBlock<QmvHandle> entries;
  std::int32_t status = QmvGetElfSymEntries(elf, &count, &entries.block);
  if (failed(status)) {
    status_line("LoadElfBySymEntries", status);
    return;
  }
  std::uint64_t current = loadAddress;
  for (std::uint32_t i = 0; i < count; ++i) {
    const QmvHandle entry = entries.block[i];
    std::uint64_t size = kNoAddress;
    status = QmvGetElfSymEntrySize(entry, &size);
    if (!failed(status) && loadAddress == kNoAddress) status = QmvGetElfSymEntryAddress(entry, &current);
    if (!failed(status) && size != 0) {
      status = QmvLoadMrexElf(m_Loader, current, entry, elf);
      if (!failed(status)) current += size;
    }
    if (failed(status)) status_line("LoadElfBySymEntries", status);
    status = QmvCloseHandle(entry);
    if (failed(status)) status_line("LoadElfBySymEntries", status);
  }
  progress_line("LoadElfBySymEntries", false);
}

// A set callback decides whether this release was the last one; without a callback the object's
// own reference count decides.
void MrexExecutable_Impl::handle_released() {
  MrexExecutableCallBack* callback = m_Callback.load();
  const bool last = callback ? callback->release_handle(this) : drop_reference();
  if (last) on_last_release();
}

// Locking and at once unlocking returns only after any thread that holds the data lock has left
// it.
void MrexExecutable_Impl::release_barrier() { std::lock_guard<std::recursive_mutex> guard(m_DataLock); }

// The teardown order matters. The map holds raw procedure pointers and is cleared first. The
// instructions are destroyed next, then the arena memory they live in is released. The unknown
// procedure, which instructions can refer to, goes only after that. Last, delete this runs the
// destructor, which closes the handles and notifies the callback.
void MrexExecutable_Impl::on_last_release() {
  release_barrier();
  m_ProceduresMap.clear();
  // The objects live in the arena: destroyed here, their memory freed with the arena.
  m_Instructions.for_each([](Instruction_Impl* instruction) { instruction->~Instruction_Impl(); });
  m_Instructions.clear();
  m_Arena.release();
  m_Unknown.reset();
  m_ProcedureIds.clear();
  m_Procedures.clear();
  delete this;
}

// The image and loader maps are emptied and m_Loader is set to 0, so a second call does nothing.
// This matters because the constructor's error path and the destructor can both call it.
void MrexExecutable_Impl::close_everything() {
  for (const auto& image : m_OpenImages) {
    const std::int32_t status = QmvCloseHandle(image.second);
    if (failed(status)) status_line("~MrexExecutable_Impl - close elf", status);
  }
  m_OpenImages.clear();
  m_ImageNames.clear();
  if (m_Loader == 0) return;
  std::uint32_t count = 0;
  HeapBlock<QmvHandle> ranges;
  // Each ELF loaded into the loader is unloaded by its id before the loader handle itself is
  // closed.
  std::int32_t status = QmvGetMrexSymEntries(m_Loader, &count, &ranges.block);
  if (failed(status)) {
    status_line("~MrexExecutable_Impl - getMrexSymEntries", status);
  } else {
    for (std::uint32_t i = 0; i < count; ++i) {
      char* id = nullptr;
      status = QmvGetMrexSymEntryId(ranges.block[i], &id);
      if (failed(status)) {
        status_line("~MrexExecutable_Impl - getMrexSymEntryId", status);
      } else {
        QmvUnloadMrexElf(m_Loader, id);
        api_free(id);
      }
      status = QmvCloseHandle(ranges.block[i]);
      if (failed(status)) status_line("~MrexExecutable_Impl - closeHandle mrexSymEntry", status);
    }
  }
  QmvCloseHandle(m_Loader);
  m_Loader = 0;
}

MrexExecutable_Impl::~MrexExecutable_Impl() {
  close_everything();
  if (MrexExecutableCallBack* callback = m_Callback.load()) callback->executable_released(this);
}

Procedure_Impl* MrexExecutable_Impl::unknown_procedure() const { return m_Unknown.get(); }

// Names are appended to the vector without clearing it first; on a failed lookup the vector is
// left unchanged.
void MrexExecutable_Impl::getSymbolsByAddress(std::uint64_t address, std::vector<std::string>& names) {
  progress_line("[MrexExecutable_Impl]: getSymbolsByAddress", true);
  std::uint32_t count = 0;
  HeapBlock<QmvHandle> symbols;
  if (failed(QmvGetMrexSymbolsByAddress(m_Loader, address, &count, &symbols.block))) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    char* name = nullptr;
    // A symbol whose name cannot be read adds nothing.
    if (!failed(QmvGetMrexSymbolEntryName(symbols.block[i], &name)) && name != nullptr) names.emplace_back(name);
    QmvCloseHandle(symbols.block[i]);
    api_free(name);
  }
}

// The outputs are left untouched when no source entry exists. line may be written by the library
// even when reading the file name fails; file is set only when both reads succeed.
void MrexExecutable_Impl::get_source_for_address(std::uint64_t address, std::uint64_t& line, std::string& file) {
  QmvHandle entry = 0;
  if (failed(QmvGetMrexSourceEntry(m_Loader, address, &entry)) || entry == 0) return;
  char* path = nullptr;
  const std::int32_t lineStatus = QmvGetMrexSourceEntryLine(entry, &line);
  const std::int32_t fileStatus = QmvGetMrexSourceEntryFile(entry, &path);
  if (!failed(lineStatus) && !failed(fileStatus) && path != nullptr) file = path;
  QmvCloseHandle(entry);
  api_free(path);
}

// Returns the first path that was loaded, or an empty string if none was.
std::string MrexExecutable_Impl::get_file_name() {
  return m_LoadedPaths.empty() ? std::string() : m_LoadedPaths.front();
}

bool MrexExecutable_Impl::is_valid_code_address(std::uint64_t address) {
  std::int32_t isCode = 0;
  const std::int32_t status = QmvIsMrexCodeAddress(m_Loader, address, &isCode);
  if (failed(status)) {
    status_line("is_valid_code_address", status);
    return false;
  }
  return isCode != 0;
}

// If the symbol is missing or its address cannot be read, the default SymbolAddress is returned.
SymbolAddress MrexExecutable_Impl::get_symbol_link_address_by_name(const std::string& name) {
  SymbolAddress result;
  QmvHandle symbol = 0;
  std::int32_t status = QmvGetMrexSymbolByName(m_Loader, name.c_str(), &symbol);
  std::uint64_t address = 0;
  if (!failed(status)) status = QmvGetMrexSymbolEntryAddress(symbol, &address);
  if (failed(status)) status_line("get_symbol_link_address_by_name", status);
  else result.address = address;
  if (symbol != 0) QmvCloseHandle(symbol);
  return result;
}

// A successful result is cached, with -1 meaning "not yet read". A failure returns 0xFFFFFFFF and
// is not cached, so the next call tries again.
std::uint32_t MrexExecutable_Impl::getBytesPerCodeAddress() {
  const std::int32_t cached = m_BytesPerCodeAddress.load(std::memory_order_relaxed);
  if (cached != -1) return static_cast<std::uint32_t>(cached);
  std::int32_t status = ELF_E_FILE_NOT_FOUND;
  std::uint32_t bytes = 0;
  if (!m_OpenImages.empty()) {
    // An image stored under the empty path is preferred; otherwise the first image in path order
    // is used.
    auto chosen = m_OpenImages.find("");
    if (chosen == m_OpenImages.end()) chosen = m_OpenImages.begin();
    status = QmvGetElfBytesPerCodeAddress(chosen->second, &bytes);
  }
  if (failed(status)) {
    status_line("getBytesPerCodeAddress", status);
    return 0xFFFFFFFFu;
  }
  m_BytesPerCodeAddress.store(static_cast<std::int32_t>(bytes), std::memory_order_relaxed);
  return bytes;
}

// Returns (address, size) pairs for loader entries whose flag bit 0 is set. An entry whose size,
// address or flags cannot be read is logged under the name of the failing call and skipped.
std::vector<std::pair<std::uint64_t, std::uint64_t>> MrexExecutable_Impl::getCodeSymEntries() {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> result;
  if (m_Loader == 0) return result;
  std::uint32_t count = 0;
  HeapBlock<QmvHandle> ranges;
  std::int32_t status = QmvGetMrexSymEntries(m_Loader, &count, &ranges.block);
  if (failed(status)) {
    status_line("QmvGetMrexSymEntries", status);
    return result;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const QmvHandle range = ranges.block[i];
    if (range == 0) {
      status_line("getCodeSymEntries", QMV_E_POINTER);
      continue;
    }
    std::uint64_t size = 0, address = 0;
    std::int32_t flags = 0;
    const char* failing = nullptr;
    if (failed(status = QmvGetMrexSymEntrySize(range, &size))) failing = "QmvGetMrexSymEntrySize";
    else if (failed(status = QmvGetMrexSymEntryAddress(range, &address))) failing = "QmvGetMrexSymEntryAddress";
    else if (failed(status = QmvGetMrexSymEntryFlags(range, &flags))) failing = "QmvGetMrexSymEntryFlags";
    if (failing) status_line(failing, status);
    else if (flags & 1) result.emplace_back(address, size);
    status = QmvCloseHandle(range);
    if (failed(status)) status_line("QmvCloseHandle", status);
  }
  return result;
}

SymbolAddress MrexExecutable_Impl::find_address_for_source(const std::string& file, std::int32_t line) {
  SymbolAddress result;
  // Both sides are compared with forward slashes turned into backslashes, so "src/a.c" matches
  // "src\a.c".
  auto slashes = [](std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  };
  const std::string wanted = slashes(file);
  std::int32_t status = 0;
  QmvHandle image = 0;
  std::uint64_t fileId = 0;
  for (const auto& open : m_OpenImages) {
    std::uint32_t count = 0;
    HeapBlock<QmvHandle> entries;
    status = QmvGetElfFileEntries(open.second, &count, &entries.block);
    if (failed(status)) break;
    // An image without file entries says nothing about the file; the next image may know it.
    if (count == 0) continue;
    // After a match, the rest of this image's entries are still visited, but only to close their
    // handles.
    for (std::uint32_t i = 0; i < count; ++i) {
      if (image == 0 && !failed(status)) {
        char* name = nullptr;
        status = QmvGetElfFileEntryName(entries.block[i], &name);
        if (!failed(status) && name != nullptr && slashes(name) == wanted) {
          status = QmvGetElfFileEntryId(entries.block[i], &fileId);
          if (!failed(status)) image = open.second;
        }
        api_free(name);
      }
      QmvCloseHandle(entries.block[i]);
    }
    // Stops at the first image that has the file, or at the first error.
    if (image != 0 || failed(status)) break;
  }
  if (failed(status)) {
    status_line("find_address_for_source", status);
    return result;
  }
  if (image == 0) return result;
  std::uint64_t used = 0;
  HeapBlock<std::uint64_t> addresses;
  std::uint32_t count = 0;
  // The line number is sign-extended through int64, so a negative line becomes a very large
  // unsigned value. Only the first returned address is used.
  status = QmvGetMrexAddressesForSource(m_Loader, image, fileId, static_cast<std::uint64_t>(std::int64_t(line)), 2,
                                        &used, &addresses.block, &count);
  if (failed(status)) status_line("find_address_for_source", status);
  else if (count > 0) result.address = addresses.block[0];
  return result;
}

// Both outputs stay at 0 and false when either library call fails.
void MrexExecutable_Impl::getInstructionInfo(std::uint64_t address, std::uint32_t& length, bool& conditional) {
  length = 0;
  conditional = false;
  std::int32_t isCode = 0;
  std::int32_t status = QmvIsMrexCodeAddress(m_Loader, address, &isCode);
  InstructionInfo info{};
  if (!failed(status)) status = QmvGetMrexInstructionInfo(m_Loader, address, &info);
  if (failed(status)) {
    status_line("getInstructionInfo", status);
    return;
  }
  length = static_cast<std::uint32_t>(info.length);
  conditional = info.conditional != 0;
}

// Texts are built only when text is non-null, and opcode must then be non-null as well. Without
// texts, only info is filled.
bool MrexExecutable_Impl::decode(std::uint64_t address, InstructionInfo& info, std::string* text,
                                 std::string* opcode) {
  std::int32_t isCode = 0;
  std::int32_t status = QmvIsMrexCodeAddress(m_Loader, address, &isCode);
  if (failed(status)) {
    status_line("get_instructions_at_address", status);
    return false;
  }
  HeapBlock<std::uint8_t> bytes;
  HeapBlock<char> mnemonic, operands, comment, symbols;
  const bool texts = text != nullptr;
  status = QmvMrexDisassemble(m_Loader, address, texts ? &bytes.block : nullptr, texts ? &mnemonic.block : nullptr,
                              texts ? &operands.block : nullptr, texts ? &comment.block : nullptr, &info,
                              texts ? &symbols.block : nullptr);
  if (failed(status)) {
    status_line("get_instructions_at_address", status);
    return false;
  }
  if (texts) {
    static const char kDigits[] = "0123456789abcdef";
    // The bytes are printed from last to first. For example, bytes 0x13 0x05 with length 2 give
    // "0513".
    for (std::int32_t i = info.length - 1; i >= 0 && bytes.block; --i) {
      opcode->push_back(kDigits[bytes.block[i] >> 4]);
      opcode->push_back(kDigits[bytes.block[i] & 15]);
    }
    *text = std::string(mnemonic.block ? mnemonic.block : "") + " " + (operands.block ? operands.block : "");
  }
  return true;
}

bool MrexExecutable_Impl::DisassembleInstructionAtAddress(std::uint64_t address, std::string& text,
                                                          std::string& opcode, std::int32_t& reserved,
                                                          bool& changesFlow, bool& conditional) {
  text.clear();
  opcode.clear();
  reserved = 0;
  changesFlow = conditional = false;
  InstructionInfo info{};
  if (!decode(address, info, &text, &opcode)) {
    text.clear();
    opcode.clear();
    vexaov::Log& log = mrex_exec_log();
    if (log.isEnabled(vexaov::logERROR)) {
      char hex[24];
      std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(address));
      log.Get(std::string("[DisassembleInstructionAtAddress] Failed to disassemble address 0x") + hex,
              vexaov::logERROR);
    }
    return false;
  }
  conditional = info.conditional != 0;
  // Branches, returns and calls count as changing control flow; other kinds do not.
  changesFlow = info.kind == vexaov::disasm::kInstructionBranch || info.kind == vexaov::disasm::kInstructionReturn ||
                info.kind == vexaov::disasm::kInstructionCall;
  return true;
}

// The path is split after the last '/' or '\\'. For example, "C:\src\main.c" gives directory
// "C:\src\" and file "main.c", while a path with no separator gives an empty directory. Both parts
// are interned, so the returned pointers stay valid for the executable's life.
bool MrexExecutable_Impl::source_position(std::uint64_t address, SourcePosition& position) {
  QmvHandle entry = 0;
  std::int32_t status = QmvGetMrexSourceEntry(m_Loader, address, &entry);
  if (failed(status)) {
    status_line("source_location", status, vexaov::logDEBUG);
    return false;
  }
  char* path = nullptr;
  std::uint64_t line = kNoAddress;
  status = QmvGetMrexSourceEntryFile(entry, &path);
  if (!failed(status)) status = QmvGetMrexSourceEntryLine(entry, &line);
  QmvCloseHandle(entry);
  // A missing path is also a failure, but only a failed status is logged.
  if (failed(status) || path == nullptr) {
    api_free(path);
    if (failed(status)) status_line("source_location", status, vexaov::logDEBUG);
    return false;
  }
  const std::string text(path);
  api_free(path);
  const std::size_t split = text.find_last_of("/\\");
  const std::size_t cut = split == std::string::npos ? 0 : split + 1;
  position.directory = intern(text.substr(0, cut));
  position.file = intern(text.substr(cut));
  position.line = line;
  return true;
}

const std::string& MrexExecutable_Impl::intern_text(const std::string& text) {
  std::lock_guard<std::mutex> guard(m_InternLock);
  // A std::set keeps its nodes in place, so the returned reference stays valid. Inserting a
  // duplicate returns the string that is already stored.
  return *m_Interned.insert(text).first;
}

}  // namespace ov_sym_service
