# Run by `cmake --install` after the icons. A desktop that has a cache of the hicolor theme
# (icon-theme.cache, made by gtk-update-icon-cache) looks icons up in it, so where the prefix's
# theme folder has one, it is made again with the new icons. Only when installing straight into
# the prefix: under DESTDIR the files are staged for a package, whose own tools refresh the
# cache where it is installed. Without gtk-update-icon-cache nothing is done; when it fails, the
# install stands and one line says so.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(theme "${prefix}/share/icons/hicolor")
if("$ENV{DESTDIR}" STREQUAL "" AND EXISTS "${theme}/icon-theme.cache")
  find_program(QUORLEN_ICON_CACHE_TOOL gtk-update-icon-cache)
  if(QUORLEN_ICON_CACHE_TOOL)
    execute_process(COMMAND "${QUORLEN_ICON_CACHE_TOOL}" -q -t -f "${theme}"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      message(STATUS "Refreshed: ${theme}/icon-theme.cache")
    else()
      message(NOTICE "Could not refresh ${theme}/icon-theme.cache (gtk-update-icon-cache: "
                     "${status}); the icon may not show until the cache is made again")
    endif()
  endif()
endif()
