# The About box of TarqQuorinI, with the main window's handler that opens it.
include(${CMAKE_CURRENT_LIST_DIR}/about_layout.cmake)
target_sources(tarq_interface PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unit_Interface_About.cpp)
target_link_libraries(tarq_interface PUBLIC tarq_about_layout)
