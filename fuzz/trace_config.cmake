kt9_fuzzer(trace_config_fuzz ${CMAKE_CURRENT_LIST_DIR}/trace_config_fuzz.cpp trace_config)
