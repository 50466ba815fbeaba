# Run by `cmake --install`, where the prefix is known (it may be given only then, with --prefix):
# the desktop entry, which starts the program by its installed path and names its icon in the
# hicolor theme. Listed in install_manifest.txt like the files that install() copies.
# QUORLEN_SOURCE_DIR is set by the install code before this script.
# A prefix given as a relative path is taken from the current folder, as install() takes it.
include("${QUORLEN_SOURCE_DIR}/cmake/desktop_exec.cmake")
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
# Quoted and escaped for the Exec key, so that a prefix such as "$HOME/My Games" starts it.
quorlen_desktop_exec(QUORLEN_EXEC "${prefix}/bin/quorlen")
set(entry "${prefix}/share/applications/quorlen.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${entry}")
configure_file("${QUORLEN_SOURCE_DIR}/cmake/quorlen.desktop.in" "$ENV{DESTDIR}${entry}" @ONLY)
# Without DESTDIR, as install() lists its files.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
