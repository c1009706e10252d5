kt9_fuzzer(workaround_file_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/workaround_file_fuzz.cpp common)
kt9_fuzzer(config_model_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/config_model_fuzz.cpp common)
# Coverage feedback from the configuration library itself; only in sanitizer builds, whose runtime also serves the
# coverage hooks for every other program that links the library.
if(KT9_SANITIZE)
  target_compile_options(common PRIVATE -fsanitize=fuzzer-no-link)
endif()
