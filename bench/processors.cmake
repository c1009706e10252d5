# Instructions per second through the timeline on replayed loop events, and its peak memory at two trace lengths.
kt9_benchmark(processors_bench ${CMAKE_CURRENT_LIST_DIR}/processors_bench.cpp processors Boost::filesystem)
target_sources(processors_bench PRIVATE ${PROJECT_SOURCE_DIR}/processors/tests/ProcessorTestSupport.cpp)
