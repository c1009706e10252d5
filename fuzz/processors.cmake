# Random event sequences through the trace processors (timeline, code coverage, hierarchical profiler) and their
# reports; random samples through the profiler.
kt9_fuzzer(processors_fuzz ${CMAKE_CURRENT_LIST_DIR}/processors_fuzz.cpp processors Boost::filesystem)
target_sources(processors_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/processors/tests/ProcessorTestSupport.cpp
                                      ${PROJECT_SOURCE_DIR}/processors/tests/CCTestImage.cpp
                                      ${PROJECT_SOURCE_DIR}/processors/tests/HPFakeExecutable.cpp)
target_compile_options(processors PRIVATE -fsanitize=fuzzer-no-link)
