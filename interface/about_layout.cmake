# The About box's centring arithmetic, which needs no Windows: built by every preset
# so that it is also tested natively.
if(TARGET tarq_about_layout)
  return()
endif()
add_library(tarq_about_layout STATIC ${CMAKE_CURRENT_LIST_DIR}/about_layout.cpp)
target_include_directories(tarq_about_layout PUBLIC ${CMAKE_CURRENT_LIST_DIR})
tarq_warnings(tarq_about_layout)
