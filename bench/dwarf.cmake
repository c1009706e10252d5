kt9_benchmark(bench_dwarf ${CMAKE_CURRENT_LIST_DIR}/bench_dwarf.cpp symbols)
