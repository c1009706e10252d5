kt9_fuzzer(elf_fuzz ${CMAKE_CURRENT_LIST_DIR}/elf_fuzz.cpp symbols)
kt9_fuzzer(demangle_fuzz ${CMAKE_CURRENT_LIST_DIR}/demangle_fuzz.cpp symbols)
# Coverage feedback from the ELF reader and the demangler themselves.
target_compile_options(symbols PRIVATE -fsanitize=fuzzer-no-link)
