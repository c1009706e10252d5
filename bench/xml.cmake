kt9_benchmark(bench_config_xml ${CMAKE_CURRENT_SOURCE_DIR}/config_xml_bench.cpp common_xml)
