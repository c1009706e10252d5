# Random bytes in random piece sizes through the unformatter.
kt9_fuzzer(unformatter_fuzz ${CMAKE_CURRENT_LIST_DIR}/unformatter_fuzz.cpp unformatter common)
