# The installer's command-line rules need no Windows: the installer links them, and
# the tests build them on every preset.
if(NOT TARGET tarq_installer_rules)
  add_library(tarq_installer_rules STATIC ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp)
  target_include_directories(tarq_installer_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  tarq_warnings(tarq_installer_rules)
endif()
