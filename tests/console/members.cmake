# The member commands end to end; the million-member run is a program of its own.
tarq_console_test(console_members_tests SOURCES members_test.cpp)
tarq_console_test(console_members_big_tests SOURCES members_big_test.cpp)
target_include_directories(console_members_big_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/lists)
