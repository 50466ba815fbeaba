# Run by `cmake --install`, where the prefix is known (it may be given only then, with --prefix):
# PREFIX/bin/quorlen, a relative symbolic link to the program in PREFIX/lib/quorlen (the program
# finds its own folder through the link, and its catalogue and data/ there), and the desktop
# entry, which names the program and its icon by their installed paths.
# QUORLEN_SOURCE_DIR is set by the install code before this script.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/bin")
message(STATUS "Installing: ${root}/bin/quorlen")
file(CREATE_LINK ../lib/quorlen/quorlen "${root}/bin/quorlen" SYMBOLIC)

set(QUORLEN_BIN "${CMAKE_INSTALL_PREFIX}/bin/quorlen")
set(QUORLEN_ICON "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/256x256/apps/quorlen.png")
message(STATUS "Installing: ${root}/share/applications/quorlen.desktop")
configure_file("${QUORLEN_SOURCE_DIR}/cmake/quorlen.desktop.in"
               "${root}/share/applications/quorlen.desktop" @ONLY)
