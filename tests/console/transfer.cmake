# Export and import through the real tool.
tarq_console_test(console_transfer_tests SOURCES transfer_test.cpp settings_fixture.h)
