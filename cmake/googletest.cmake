# GoogleTest is built from Debian's sources for every preset, so the Windows builds
# get a GoogleTest of their own compiler.
set(TARQ_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${TARQ_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Built without optimisation, GoogleTest leaves thousands of inline-function sections
# in every test program, and each static MinGW link of one takes seconds; optimised,
# the link takes a fraction of that. Our own code keeps the build type's options.
if(WIN32)
  target_compile_options(gtest PRIVATE -O2)
  target_compile_options(gtest_main PRIVATE -O2)
endif()
