kt9_fuzzer(etm40_fuzz ${CMAKE_CURRENT_LIST_DIR}/etm40_fuzz.cpp etm40_decoder)
kt9_fuzzer(etm40_images_fuzz ${CMAKE_CURRENT_LIST_DIR}/etm40_images_fuzz.cpp etm40_decoder)
kt9_fuzzer(etm40_flow_fuzz ${CMAKE_CURRENT_LIST_DIR}/etm40_flow_fuzz.cpp etm40_decoder)
