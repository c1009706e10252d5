kt9_benchmark(disasm_bench ${CMAKE_CURRENT_LIST_DIR}/disasm_bench.cpp disasm common)
target_compile_definitions(disasm_bench PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
