# Build helpers shared by every directory of the suite.

set(KT9_WARNINGS -Wall -Wextra)

if(KT9_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KT9_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KT9_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KT9_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Without debug information (KT9_DEBUG_INFO=OFF) a build takes about a quarter less compile time; CI uses it.
if(NOT KT9_DEBUG_INFO)
  add_compile_options(-g0)
endif()

# In fuzz builds every library is coverage-instrumented, so the fuzzers are guided through the code they reach.
if(KT9_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kt9_library(<name> [DEPS <targets>...] [SOURCES <extra>...])
# One static library per directory: every *.cpp beside the CMakeLists.txt (tests/ excluded). The directory's parent
# is on the include path, so headers are included as "<dir>/<Header>.h".
function(kt9_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KT9_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kt9_tests(<name> [DEPS <targets>...] [SOURCES <extra>...] [DISCOVER_FILTER <gtest filter>])
# One GoogleTest binary per directory from tests/*.cpp; each test case becomes a CTest test (DISCOVER_FILTER leaves
# out cases that the directory registers as tests of their own). Tests run with the repository root in
# KT9_SOURCE_DIR and the build directory in KT9_BINARY_DIR.
# When KT9_TEST_SOURCES lists test files (paths from the repository root), a binary is built from the listed ones
# and its helper sources (files not named *Test.cpp), and not at all when none of its test files is listed.
function(kt9_tests name)
  if(NOT KT9_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DISCOVER_FILTER" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  if(KT9_TEST_SOURCES)
    kt9_listed_test_sources(srcs ${srcs})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KT9_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    KT9_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KT9_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Test code is compiled at -O1 (the code under test keeps its build type's level): about an eighth less compile
  # time per test file.
  target_compile_options(${name} PRIVATE -O1)
  # Test files are compiled in batches (one translation unit per batch): the GoogleTest, GoogleMock and library
  # headers every test file includes are then parsed once per batch instead of once per file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KT9_TEST_BATCH_SIZE})
  set(filter)
  if(ARG_DISCOVER_FILTER)
    set(filter TEST_FILTER ${ARG_DISCOVER_FILTER})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KT9_SOURCE_DIR=${PROJECT_SOURCE_DIR};KT9_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# kt9_listed_test_sources(<out> <sources>...): the sources to build when KT9_TEST_SOURCES selects test files; empty
# when none of <sources> is selected.
function(kt9_listed_test_sources out)
  set(kept)
  set(selected FALSE)
  foreach(src IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(rel IN_LIST KT9_TEST_SOURCES)
      list(APPEND kept ${src})
      set(selected TRUE)
    elseif(NOT src MATCHES "Test\\.cpp$")
      list(APPEND kept ${src})
    endif()
  endforeach()
  if(NOT selected)
    set(kept)
  endif()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# kt9_program(<name> [DEPS <targets>...]): a console program from the *.cpp files of tools/<name>/.
function(kt9_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KT9_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()
