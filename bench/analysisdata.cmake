kt9_benchmark(analysisdata_bench ${CMAKE_CURRENT_SOURCE_DIR}/analysisdata_bench.cpp analysisdata)
