# The tool and the configuration window see each other's changes: the real window in
# this process, the real tool beside it.
if(TARGET tarq_interface)
  tarq_console_test(console_interplay_tests
    SOURCES interplay_test.cpp settings_fixture.h ${CMAKE_SOURCE_DIR}/tests/interface/main_form_fixture.h
            ${TARQ_INTERFACE_MANIFEST_RC})
  target_link_libraries(console_interplay_tests PRIVATE tarq_interface)
  target_include_directories(console_interplay_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/interface)
  set_tests_properties(console_interplay_tests PROPERTIES RESOURCE_LOCK "registry;visible-desktop")
endif()
