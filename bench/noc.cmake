# The NoC decoder alone: 3-cell trace packets to events (rows discarded), and a stream without SYNC.
kt9_benchmark(noc_bench ${CMAKE_CURRENT_LIST_DIR}/noc_bench.cpp noc.decoder pipeline)
