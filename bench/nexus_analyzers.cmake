# The Nexus decoder's data, status, watchpoint, timestamp and TQPU task analyzers on a generated stream, beside the
# parser on the same stream.
kt9_benchmark(nexus_analyzers_bench ${CMAKE_CURRENT_LIST_DIR}/nexus_analyzers_bench.cpp nexus_decoder)
target_compile_definitions(nexus_analyzers_bench PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
