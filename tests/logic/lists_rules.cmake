# The member file's text, the member container and the list-name rules, natively and
# under Wine.
tarq_test(list_logic_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/lists/member_text_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/lists/member_list_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/lists/list_names_test.cpp
  LIBS tarq_store_text)
