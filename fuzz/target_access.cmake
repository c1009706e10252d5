kt9_fuzzer(brq_reply_fuzz ${CMAKE_CURRENT_LIST_DIR}/brq_reply_fuzz.cpp target_access)
# Coverage feedback from the packet receiver itself.
target_compile_options(target_access PRIVATE -fsanitize=fuzzer-no-link)
