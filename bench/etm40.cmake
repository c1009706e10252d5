# ETMv4 packet decoding MB/s (statistics only and default strategy) beside trc_pkt_lister on the same snapshot.
kt9_benchmark(etm40_bench ${CMAKE_CURRENT_LIST_DIR}/etm40_bench.cpp etm40_decoder unformatter)
target_compile_definitions(etm40_bench PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
