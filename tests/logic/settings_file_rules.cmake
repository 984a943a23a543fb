# The settings file's text format, natively and under Wine.
tarq_test(registry_text_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/settings_file/registry_text_test.cpp
  LIBS tarq_store_text)
