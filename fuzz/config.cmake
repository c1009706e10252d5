kt9_fuzzer(fuzz_workaround_file ${CMAKE_CURRENT_SOURCE_DIR}/workaround_file_fuzz.cpp common)
kt9_fuzzer(fuzz_config_model ${CMAKE_CURRENT_SOURCE_DIR}/config_model_fuzz.cpp common)
target_compile_options(common PRIVATE -fsanitize=fuzzer-no-link)
