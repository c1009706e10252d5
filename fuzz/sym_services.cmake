# Any bytes as an image through the executable: create, load, every code address, the procedures.
kt9_fuzzer(sym_services_fuzz ${CMAKE_CURRENT_LIST_DIR}/sym_services_fuzz.cpp ov_sym_service symbols)
# RISC-V attribute bytes and relocation entries of a small relocatable object.
kt9_fuzzer(mrex_relocation_fuzz ${CMAKE_CURRENT_LIST_DIR}/mrex_relocation_fuzz.cpp ov_sym_service symbols)
target_compile_options(ov_sym_service PRIVATE -fsanitize=fuzzer-no-link)
