# windows.h and the standard headers every Windows source of the project includes,
# parsed once per build instead of once per source: the programs, their libraries,
# the fixtures and the benchmarks reuse this precompiled header. The Windows-free
# libraries never take it (they must compile without windows.h).
add_library(tarq_windows_headers STATIC ${CMAKE_CURRENT_LIST_DIR}/windows_headers.cpp)
target_precompile_headers(tarq_windows_headers PRIVATE
  <windows.h> <algorithm> <functional> <map> <memory> <optional> <stdexcept> <string> <string_view> <vector>)
tarq_warnings(tarq_windows_headers)

function(tarq_windows_headers target)
  target_precompile_headers(${target} REUSE_FROM tarq_windows_headers)
endfunction()
