# Nexus message splitting: the parser alone and through the parser layer, beside the STM decoder alone.
kt9_benchmark(nexus_parser_bench ${CMAKE_CURRENT_LIST_DIR}/nexus_parser_bench.cpp nexus_parser stm pipeline)
target_compile_definitions(nexus_parser_bench PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
