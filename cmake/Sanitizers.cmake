# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build, chosen at configure time
# so that tests, the CLI and the fuzz seeds all run under the same checks.
option(VEXLOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VEXLOR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Coverage for the fuzzer must reach the libraries it drives, not only its own file.
if(VEXLOR_BUILD_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
