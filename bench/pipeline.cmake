# Rows per second through the decoder pipeline's output layer at 1, 2 and 8 worker threads.
kt9_benchmark(pipeline_bench ${CMAKE_CURRENT_LIST_DIR}/pipeline_bench.cpp pipeline stm)
