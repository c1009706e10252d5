kt9_fuzzer(dnc1_fuzz ${CMAKE_CURRENT_LIST_DIR}/dnc1_fuzz.cpp disasm common)
