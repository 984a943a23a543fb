# The About box's centring arithmetic, natively and under Wine.
include(${CMAKE_SOURCE_DIR}/interface/about_layout.cmake)
tarq_test(about_layout_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/about/about_layout_test.cpp
  LIBS tarq_about_layout)
