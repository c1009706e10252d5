kt9_benchmark(dnc1_bench ${CMAKE_CURRENT_LIST_DIR}/dnc1_bench.cpp disasm common)
target_compile_definitions(dnc1_bench PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
