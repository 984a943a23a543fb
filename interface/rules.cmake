# The Windows-free rules of the window (control states, centring, mnemonics, memo
# lines), built by every preset so they are also tested natively.
if(TARGET tarq_interface_rules)
  return()
endif()
add_library(tarq_interface_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/control_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_rules.cpp)
target_include_directories(tarq_interface_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
tarq_warnings(tarq_interface_rules)
