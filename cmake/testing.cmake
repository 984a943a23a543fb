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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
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

# A test that holds files open from a second program (tests/windows/file_holder.h),
# and changes member files from one as the service does (tests/windows/mail_joins.h).
function(tarq_use_second_programs target)
  add_dependencies(${target} file_holder mail_joins)
  target_compile_definitions(${target} PRIVATE FILE_HOLDER="$<TARGET_FILE:file_holder>"
                                                MAIL_JOINS="$<TARGET_FILE:mail_joins>")
endfunction()

# The headers every test program includes, compiled once for all of them; the JSON
# library too, which the console's tests parse output with.
add_library(tarq_test_headers STATIC ${CMAKE_CURRENT_LIST_DIR}/test_headers.cpp)
target_link_libraries(tarq_test_headers PUBLIC GTest::gtest tarq_json)
target_precompile_headers(tarq_test_headers PRIVATE
  <gtest/gtest.h> <algorithm> <functional> <map> <memory> <optional> <string> <string_view> <vector>
  <nlohmann/json.hpp> "$<$<BOOL:${WIN32}>:windows.h>")
tarq_warnings(tarq_test_headers)
