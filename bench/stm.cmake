# kt9.stmtrace throughput and peak memory (the built program on generated STM traces), and the STM decoder alone.
kt9_benchmark(stm_trace_bench ${CMAKE_CURRENT_LIST_DIR}/stm_trace_bench.cpp stm pipeline)
target_compile_definitions(stm_trace_bench PRIVATE KT9_BINARY_DIR="${PROJECT_BINARY_DIR}")
if(TARGET kt9.stmtrace)
  add_dependencies(stm_trace_bench kt9.stmtrace)
endif()
