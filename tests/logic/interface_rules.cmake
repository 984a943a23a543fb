# The Windows-free rules of the configuration window, natively tested on every preset.
include(${CMAKE_SOURCE_DIR}/interface/rules.cmake)
tarq_test(interface_rules_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/interface/control_rules_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/interface/layout_rules_test.cpp
  LIBS tarq_interface_rules)
