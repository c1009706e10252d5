kt9_fuzzer(dwarf_fuzz ${CMAKE_CURRENT_LIST_DIR}/dwarf_fuzz.cpp symbols)
