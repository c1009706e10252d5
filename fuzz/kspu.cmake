kt9_fuzzer(kspu_fuzz ${CMAKE_CURRENT_LIST_DIR}/kspu_fuzz.cpp disasm common)
