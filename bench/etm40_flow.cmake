# ETMv4 program flow through kt9.decoder on bugfix-exact-match beside trc_pkt_lister -decode, and its peak memory.
kt9_benchmark(etm40_flow_bench ${CMAKE_CURRENT_LIST_DIR}/etm40_flow_bench.cpp common)
target_compile_definitions(etm40_flow_bench PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           KT9_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(etm40_flow_bench kt9.decoder)
