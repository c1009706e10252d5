kt9_benchmark(config_xml_bench ${CMAKE_CURRENT_SOURCE_DIR}/config_xml_bench.cpp common_xml)
