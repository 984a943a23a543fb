# The store-level benchmark of big mailing lists (Windows builds only). Best built in
# a Release tree: cmake --preset win64 -B build/<dir> -DCMAKE_BUILD_TYPE=Release
add_executable(lists_store_bench ${CMAKE_CURRENT_LIST_DIR}/lists_store_bench.cpp)
target_link_libraries(lists_store_bench PRIVATE tarq_store psapi)
target_include_directories(lists_store_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/lists ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(lists_store_bench PRIVATE BENCH_BUILD_TYPE="$<IF:$<CONFIG:>,unspecified,$<CONFIG>>")
tarq_warnings(lists_store_bench)
