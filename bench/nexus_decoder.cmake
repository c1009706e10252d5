# kt9.decoder on the reference example's history form replayed many times, beside the symbol services' own
# instruction lookup rate on the same image.
kt9_benchmark(nexus_decoder_bench ${CMAKE_CURRENT_LIST_DIR}/nexus_decoder_bench.cpp ov_sym_service)
target_compile_definitions(nexus_decoder_bench PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           KT9_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(nexus_decoder_bench kt9.decoder)
