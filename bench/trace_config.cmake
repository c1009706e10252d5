# kt9.config's configure on a 16-core configuration against the simulated debug server, with the rate of a bare
# register-write loop through the same process for comparison.
kt9_benchmark(trace_config_bench ${CMAKE_CURRENT_LIST_DIR}/trace_config_bench.cpp trace_config debugserver_sim)
