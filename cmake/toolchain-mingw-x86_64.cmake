# The 64-bit test build, run under wine64: x86_64 MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARQ_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
