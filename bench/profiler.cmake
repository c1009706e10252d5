# Instructions per second through the hierarchical profiler: a loop, deep recursion, many functions; peak memory at
# two trace lengths.
kt9_benchmark(profiler_bench ${CMAKE_CURRENT_LIST_DIR}/profiler_bench.cpp processors Boost::filesystem)
target_sources(profiler_bench PRIVATE ${PROJECT_SOURCE_DIR}/processors/tests/ProcessorTestSupport.cpp
                                      ${PROJECT_SOURCE_DIR}/processors/tests/HPFakeExecutable.cpp)
