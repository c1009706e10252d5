kt9_fuzzer(fuzz_dwarf ${CMAKE_CURRENT_LIST_DIR}/fuzz_dwarf.cpp symbols)
