kt9_benchmark(bench_config_model ${CMAKE_CURRENT_SOURCE_DIR}/config_model_bench.cpp common)
