# The Debian packages, made by CPack from what `cmake --install` puts in place:
# `cpack -G DEB` in a release build directory writes one package per component, as Debian splits
# a program's terminal half from its desktop half, so that a server takes the terminal program
# without a toolkit:
#   vexlor-cli_<version>_<arch>.deb  component cli: vexlor-cli, its manual page and completions
#   vexlor_<version>_<arch>.deb      component window: vexlor, its manual page, menu entry, icons
#                                    and metadata; it depends on vexlor-cli of the same version

# Directories the install creates get the usual permissions whatever the umask of the person
# building, so the package never carries a group-writable folder.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(vexlor_cli_component cli)
set(vexlor_window_component window)

# Installs a program as dh_strip leaves one when the package is made (cpack, `cmake --install
# --strip`): no symbols, and neither the .comment section, which names the compiler of every
# object, nor .note; lintian flags a program that keeps them.
function(vexlor_install_program target component)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
    if(CMAKE_STRIP AND NOT WIN32)
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                        --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endif()"
            COMPONENT ${component})
    endif()
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The Vexlor developers")
# Debian's policy wants a mail address beside the name, and Vexlor has none: the reserved
# top-level domain .invalid says so at a glance and can never reach anyone else.
set(CPACK_PACKAGE_CONTACT "Vexlor developers <vexlor@vexlor.invalid>")
# Installed programs carry no symbol tables; a debugger build is the dev preset.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${vexlor_cli_component})
if(VEXLOR_BUILD_GUI)
    list(APPEND CPACK_COMPONENTS_ALL ${vexlor_window_component})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the binaries themselves, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Each description's first line is the package's synopsis. Laid out as the control file shows
# it: CPack breaks no lines, so they stay under 80 columns. No double quotes or semicolons,
# which CPack would take for list syntax.
set(vexlor_description_common [=[
Vexlor tells you what an AVI video file holds: video codec, frame size,
playing time, frames per second, audio format with bit rate, sampling rate
and channels, whether a subtitle text file sits beside it, one summary line
to copy, and rough stream sizes with the name of the program that wrote the
file. It reads only the first 12489 bytes of a file, so it answers at once,
even for a film of many gigabytes, and it never writes anything.
]=])

string(TOUPPER ${vexlor_cli_component} component)
set(CPACK_DEBIAN_${component}_PACKAGE_NAME vexlor-cli)
# Built from the source named vexlor, as a Debian-built package's control file says.
set(CPACK_DEBIAN_${component}_PACKAGE_SOURCE ${PROJECT_NAME})
set(CPACK_DEBIAN_${component}_DESCRIPTION "see at once what AVI video files hold, in a terminal
${vexlor_description_common}
This package holds vexlor-cli, which reports files and whole folder trees
in a terminal as text, one summary line per file, JSON Lines or CSV, with
its manual page and completion for bash, zsh and fish. It needs no desktop.")

string(TOUPPER ${vexlor_window_component} component)
set(CPACK_DEBIAN_${component}_PACKAGE_NAME vexlor)
set(CPACK_DEBIAN_${component}_DESCRIPTION "see at once what an AVI video file holds, in a window
${vexlor_description_common}
This package holds vexlor, a small window for one file, which file managers
offer to open AVI and DivX files, and which software centres list. It
brings vexlor-cli, the same report in a terminal, with it.")
# What no binary links but the window needs: a font with Arial's metrics, which it asks for by
# name, and Qt's platform plugins, without which it cannot open on any display. The terminal
# program comes at the very same version, as the two share one release.
set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS
    "fonts-liberation2 | fonts-liberation, qt6-qpa-plugins, vexlor-cli (= ${PROJECT_VERSION})")
unset(component)

include(CPack)
