// Opens arbitrary bytes as an image through the symbol services and asks for every code address of it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/Exception.h"
#include "sym.services/SymbolServices.h"

namespace {

// mkstemp creates the file once per process; only its name is kept and reused for every input, and
// the descriptor is closed at once.
std::string image_path() {
  static const std::string path = [] {
    char pattern[] = "/tmp/sym_services_fuzzXXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    return std::string(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = image_path();
  // "wb" truncates, so bytes of a longer earlier input never stay behind the new one.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    auto executable = ov_sym_service::get_executable_for_images({path}, "ARMv8");
    ov_sym_service::Executable_Impl& impl = *executable->get_impl();
    for (const auto& entry : impl.procedures()) {
      entry.second->get_name();
      entry.second->source_location();
    }
    // The budget caps populate_instruction at 4096 calls per input over all code ranges, and every
    // 16th call also disassembles.
    int budget = 4096;
    for (const auto& range : impl.getCodeSymEntries()) {
      for (std::uint64_t a = range.first; a < range.first + range.second && budget > 0; ++a, --budget) {
        ov_sym_service::Instruction instruction = impl.populate_instruction(a, false);
        if (!instruction) continue;
        ov_sym_service::Instruction_Impl& i = *instruction.get_impl();
        if (i.as_call()) i.as_call()->get_target();
        if (i.as_branch()) i.as_branch()->get_target();
        i.source_location();
        if (budget % 16 == 0) i.get_disassembly();
      }
    }
    impl.procedures_map();
  } catch (const vexaov::Exception&) {
  } catch (const ov_sym_service::Error&) {
  }
  return 0;
}
