# kt9.probe read-out speed through the simulated debug server against a raw loopback exchange of the same sizes, and
# the probe program's peak memory for a small and a large ETR buffer (simulator in another process).
kt9_benchmark(probe_bench ${CMAKE_CURRENT_LIST_DIR}/probe_bench.cpp probe debugserver_sim)
target_compile_definitions(probe_bench PRIVATE KT9_BINARY_DIR="${PROJECT_BINARY_DIR}")
if(TARGET kt9.probe)
  add_dependencies(probe_bench kt9.probe)
endif()
