# The shipped 32-bit build: i686 MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TARQ_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
