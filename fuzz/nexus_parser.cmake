# Nexus message descriptions through the reader and the table build; random Nexus streams through the parser.
kt9_fuzzer(nexus_description_fuzz ${CMAKE_CURRENT_LIST_DIR}/nexus_description_fuzz.cpp nexus_parser)
kt9_fuzzer(nexus_parser_fuzz ${CMAKE_CURRENT_LIST_DIR}/nexus_parser_fuzz.cpp nexus_parser)
target_compile_definitions(nexus_parser_fuzz PRIVATE KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_compile_options(nexus_parser PRIVATE -fsanitize=fuzzer-no-link)
