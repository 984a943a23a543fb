# The configuration commands of the real tool: lists, show, set, add-list,
# delete-list, ban and unban.
tarq_console_test(console_settings_tests SOURCES settings_test.cpp settings_fixture.h)
