# Unformatter throughput, and ov_unformatter against a plain copy of the same file.
kt9_benchmark(unformatter_bench ${CMAKE_CURRENT_LIST_DIR}/unformatter_bench.cpp unformatter common)
target_compile_definitions(unformatter_bench PRIVATE KT9_BINARY_DIR="${PROJECT_BINARY_DIR}")
if(TARGET ov_unformatter)
  add_dependencies(unformatter_bench ov_unformatter)
endif()
