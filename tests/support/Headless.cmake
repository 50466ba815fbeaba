# The tests' headless start-up of the library, with the logical screen, the library's start
# state and the PNG writer: one small library for the unit tests, their tools, the benchmarks
# and the fuzz targets. Included from tests/, bench/ and fuzz/; made by the first of them.
include_guard(GLOBAL)

add_library(quorlen_headless STATIC
  ${CMAKE_SOURCE_DIR}/tests/support/Headless.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/LibraryState.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/LogicalScreen.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/PngFile.cpp)
target_link_libraries(quorlen_headless PUBLIC quorlen_app)
# The build's catalogue, which Headless reads.
target_compile_definitions(quorlen_headless PRIVATE QUORLEN_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(quorlen_headless assets)
