kt9_fuzzer(stm_fuzz ${CMAKE_CURRENT_LIST_DIR}/stm_fuzz.cpp stm pipeline)
# Coverage feedback from the STP stream decoder and the STM decoder plugin themselves.
target_compile_options(stm PRIVATE -fsanitize=fuzzer-no-link)
