kt9_fuzzer(agent_message_fuzz ${CMAKE_CURRENT_LIST_DIR}/agent_message_fuzz.cpp target_agent)
# Coverage feedback from the protocol code itself.
target_compile_options(target_agent PRIVATE -fsanitize=fuzzer-no-link)
