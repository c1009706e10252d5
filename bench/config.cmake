kt9_benchmark(config_model_bench ${CMAKE_CURRENT_SOURCE_DIR}/config_model_bench.cpp common)
