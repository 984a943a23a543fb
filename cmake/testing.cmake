# The project's test programs. One CTest test per test program. On the Windows
# presets the programs run under wine64 through the cross-compiling emulator. Tests
# that touch the registry take LOCKS registry; tests that show windows, take the focus
# or send input take LOCKS visible-desktop. Under Wine a test with locks runs alone in
# a Wine slot, a prefix and a display of its own (cmake/wine-env), so two such tests
# can run at once in two slots; elsewhere the locks are CTest resource locks. The
# locks are also the test's labels: ctest -L registry runs the tests of the registry.
function(tarq_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LOCKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarq_test_support GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM tarq_test_headers)
  tarq_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_LOCKS)
    tarq_test_locks(${name} ${ARG_LOCKS})
  endif()
endfunction()

function(tarq_test_locks name)
  set_property(TEST ${name} APPEND PROPERTY LABELS ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    set_property(TEST ${name} PROPERTY ENVIRONMENT TARQ_OWN_WINE_SLOT=1)
  else()
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK ${ARGN})
  endif()
endfunction()

# A test that holds files open from a second program (tests/support/file_holder.h),
# and changes member files from one as the service does (tests/support/mail_joins.h).
function(tarq_use_second_programs target)
  add_dependencies(${target} file_holder mail_joins)
  target_compile_definitions(${target} PRIVATE FILE_HOLDER="$<TARGET_FILE:file_holder>"
                                                MAIL_JOINS="$<TARGET_FILE:mail_joins>")
endfunction()

# A test program that runs the console tool (tests/support/console_tool.h): it gets
# the tool's path and the fake configuration window's, and touches the registry.
function(tarq_console_test name)
  tarq_test(${name} ${ARGN} LOCKS registry)
  target_link_libraries(${name} PRIVATE tarq_store)
  target_compile_definitions(${name} PRIVATE TARQ_CONSOLE_EXE="$<TARGET_FILE:TarqQuorinCmd>"
                                             TARQ_FAKE_INTERFACE="$<TARGET_FILE:fake_interface>")
  add_dependencies(${name} TarqQuorinCmd fake_interface)
endfunction()

# libFuzzer targets (clang host build only), in the fuzz folder beside the tests of
# the code they fuzz, each with its seed corpus in fuzz/corpus/<name>. The sources
# are compiled into each target so that the fuzzer sees their coverage. CTest runs
# each one briefly; ./fuzz runs them longer, those this build lists in
# tests/fuzz-targets.txt (the program, then its corpus).
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(TARQ_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs under CTest")
  set(TARQ_FUZZ_LIST ${CMAKE_BINARY_DIR}/tests/fuzz-targets.txt)
  file(WRITE ${TARQ_FUZZ_LIST} "")
endif()

function(tarq_fuzz_target name)
  if(NOT TARQ_FUZZ_LIST)
    return()
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  file(APPEND ${TARQ_FUZZ_LIST} "${CMAKE_CURRENT_BINARY_DIR}/${name} ${corpus}\n")
  add_executable(${name} fuzz/${name}.cpp ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-fuzz-target $<TARGET_FILE:${name}> ${corpus}
                   ${TARQ_FUZZ_SECONDS})
endfunction()

# The headers every test program includes, compiled once for all of them; the JSON
# library too, which the console's tests parse output with.
add_library(tarq_test_headers STATIC ${CMAKE_CURRENT_LIST_DIR}/test_headers.cpp)
target_link_libraries(tarq_test_headers PUBLIC GTest::gtest tarq_json)
target_precompile_headers(tarq_test_headers PRIVATE
  <gtest/gtest.h> <algorithm> <functional> <map> <memory> <optional> <string> <string_view> <vector>
  <nlohmann/json.hpp> "$<$<BOOL:${WIN32}>:windows.h>")
tarq_warnings(tarq_test_headers)
