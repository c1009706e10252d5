kt9_fuzzer(noc_fuzz ${CMAKE_CURRENT_LIST_DIR}/noc_fuzz.cpp noc.decoder pipeline)
kt9_fuzzer(noc_description_fuzz ${CMAKE_CURRENT_LIST_DIR}/noc_description_fuzz.cpp noc.decoder)
