kt9_benchmark(dwarf_bench ${CMAKE_CURRENT_LIST_DIR}/dwarf_bench.cpp symbols)
