# The code coverage processor: instructions per second on replayed loop events, peak memory at two trace lengths,
# and the end-of-trace walk and report of a large image against llvm-objdump-14.
kt9_benchmark(coverage_bench ${CMAKE_CURRENT_LIST_DIR}/coverage_bench.cpp processors ov_sym_service Boost::filesystem)
target_sources(coverage_bench PRIVATE ${PROJECT_SOURCE_DIR}/processors/tests/ProcessorTestSupport.cpp
                                      ${PROJECT_SOURCE_DIR}/processors/tests/QemuTraceEvents.cpp
                                      ${PROJECT_SOURCE_DIR}/processors/tests/CCTestImage.cpp)
