# One generated header carries the project's version into every program that shows it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.hpp.in
    ${PROJECT_BINARY_DIR}/generated/vexlor/version.hpp @ONLY)
add_library(vexlor_version INTERFACE)
target_include_directories(vexlor_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
