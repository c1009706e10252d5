kt9_fuzzer(dunecore_fuzz ${CMAKE_CURRENT_LIST_DIR}/dunecore_fuzz.cpp disasm common)
