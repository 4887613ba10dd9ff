# Every target links this privately, so the warning policy lives in one place.
add_library(vexlor_warnings INTERFACE)
target_compile_options(vexlor_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    $<$<BOOL:${VEXLOR_WARNINGS_AS_ERRORS}>:-Werror>)
