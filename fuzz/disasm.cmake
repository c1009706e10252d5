kt9_fuzzer(disasm_fuzz ${CMAKE_CURRENT_LIST_DIR}/disasm_fuzz.cpp disasm common)
