# Fuzzed Nexus messages, parsed from bytes or built from raw field lists, in random batches through the decoder.
kt9_fuzzer(nexus_decoder_fuzz ${CMAKE_CURRENT_LIST_DIR}/nexus_decoder_fuzz.cpp nexus_decoder)
target_compile_definitions(nexus_decoder_fuzz PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_compile_options(nexus_decoder PRIVATE -fsanitize=fuzzer-no-link)
