# Symbol services on a generated AArch64 image of ~100,000 small functions with inlined copies: build time, memory
# per procedure and per cached instruction, first visits, cache hits on 1 and 8 threads, texts; each beside the
# LLVM tool's figure from the same run.
kt9_benchmark(sym_services_bench ${CMAKE_CURRENT_LIST_DIR}/sym_services_bench.cpp ov_sym_service symbols)
