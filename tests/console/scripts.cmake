# The tool as scripts use it: refused keys, the open window, two runs at once, member
# files cut by a NUL byte, empty inputs, a failing standard output, Ctrl+C.
tarq_console_test(console_scripts_tests SOURCES scripts_test.cpp scripts_fixture.h)
set_tests_properties(console_scripts_tests PROPERTIES RESOURCE_LOCK "registry;visible-desktop")
tarq_use_file_holder(console_scripts_tests)

# The change session in the test's own process, with a real Ctrl+C to its console.
tarq_test(console_session_tests SOURCES session_test.cpp LIBS tarq_console LOCKS registry)
target_include_directories(console_session_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/windows)
