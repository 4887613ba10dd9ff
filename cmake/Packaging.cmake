# The Debian package, made by CPack from what `cmake --install` puts in place:
# `cpack -G DEB` in a release build directory writes vexlor_<version>_<arch>.deb.

# Directories the install creates get the usual permissions whatever the umask of the person
# building, so the package never carries a group-writable folder.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The Vexlor developers")
set(CPACK_PACKAGE_CONTACT "Vexlor developers <vexlor@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.org/vexlor/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see at once what an AVI video file holds")
# Laid out as the control file shows it: CPack breaks no lines, so they stay under 80 columns.
# No double quotes or semicolons, which CPack would take for list syntax.
set(CPACK_PACKAGE_DESCRIPTION [=[
Vexlor tells you what an AVI video file holds: video codec, frame size,
playing time, frames per second, audio format with bit rate, sampling rate
and channels, whether a subtitle text file sits beside it, one summary line
to copy, and rough stream sizes with the name of the program that wrote the
file. It reads only the first 12489 bytes of a file, so it answers at once,
even for a film of many gigabytes, and it never writes anything.

The package holds two programs: vexlor, a small window for one file, which
file managers offer to open AVI and DivX files, and vexlor-cli, which
reports files and whole folder trees in a terminal as text, one summary line
per file, JSON Lines or CSV.]=])
# Installed programs carry no symbol tables; a debugger build is the dev preset.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the binaries themselves, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(VEXLOR_BUILD_GUI)
    # What no binary links but the window needs: a font with Arial's metrics, which it asks for
    # by name, and Qt's platform plugins, without which it cannot open on any display.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2 | fonts-liberation, qt6-qpa-plugins")
endif()

include(CPack)
