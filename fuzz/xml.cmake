kt9_fuzzer(config_xml_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/config_xml_fuzz.cpp common_xml)
# Coverage feedback from the reader itself, not only from the fuzz entry point. Only in sanitizer builds, whose
# runtime also serves the coverage hooks for the programs that link the library.
if(KT9_SANITIZE)
  target_compile_options(common_xml PRIVATE -fsanitize=fuzzer-no-link)
endif()
