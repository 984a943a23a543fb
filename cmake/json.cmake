# nlohmann/json, the header-only library of Debian's nlohmann-json3-dev, for the
# console tool's JSON output: the target tarq_json. The MinGW compilers must never
# search /usr/include, which holds the Linux headers, so the build tree offers only
# the library's folder, through a symbolic link.
find_path(TARQ_NLOHMANN_JSON_DIR json.hpp PATHS /usr/include/nlohmann NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "The folder of nlohmann/json's headers (json.hpp)")
if(NOT TARQ_NLOHMANN_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json not found: install nlohmann-json3-dev (scripts/install-deps), "
                      "or set TARQ_NLOHMANN_JSON_DIR to the folder holding json.hpp")
endif()
set(TARQ_JSON_INCLUDE_DIR ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${TARQ_JSON_INCLUDE_DIR})
file(CREATE_LINK ${TARQ_NLOHMANN_JSON_DIR} ${TARQ_JSON_INCLUDE_DIR}/nlohmann SYMBOLIC)

add_library(tarq_json INTERFACE)
target_include_directories(tarq_json SYSTEM INTERFACE ${TARQ_JSON_INCLUDE_DIR})
