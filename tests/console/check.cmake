# The check command: the real tool on planted faults.
tarq_console_test(console_check_tests SOURCES check_test.cpp)
