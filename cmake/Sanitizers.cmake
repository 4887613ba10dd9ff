# AddressSanitizer and UndefinedBehaviorSanitizer, chosen at configure time so that tests, the
# CLI and the fuzz seeds all run under the same checks. Every target links vexlor_sanitizers
# privately, as it links vexlor_warnings; static libraries pass the link options on to the
# programs that use them.
option(VEXLOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
add_library(vexlor_sanitizers INTERFACE)
if(VEXLOR_SANITIZE)
    target_compile_options(vexlor_sanitizers INTERFACE -fsanitize=address,undefined
        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(vexlor_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# Coverage for the fuzzer must reach the libraries it drives, not only its own file.
if(VEXLOR_BUILD_FUZZ)
    target_compile_options(vexlor_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()
