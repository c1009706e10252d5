kt9_benchmark(elf_bench ${CMAKE_CURRENT_LIST_DIR}/elf_bench.cpp symbols)
