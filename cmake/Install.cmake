# Install rules: the viewer, the companion tools that this build makes, a
# manual page for each, and what a desktop shows of the viewer: its menu
# entry, its icon and its AppStream description. Included from the top-level
# CMakeLists.txt after the tools directory has been read, so that the tools'
# targets are known here.
#
#   cmake --install <build dir> [--prefix <dir>]
#
# puts the programs in bin/, the pages in share/man/man1/, the menu entry in
# share/applications/, the icons in share/icons/hicolor/ and the AppStream
# file in share/metainfo/ under the prefix. scripts/package.sh installs the
# same into a Debian package.
include(GNUInstallDirs)

set(zorvel_man_dir ${CMAKE_CURRENT_LIST_DIR}/../man)
set(zorvel_packaging_dir ${CMAKE_CURRENT_LIST_DIR}/../packaging)

# zorvel_install_man_page(PROGRAM): the program's page from man/, with the
# version after "Zorvel Peel" in its footer, written into the build folder
# (again whenever the page changes) and installed from there.
function(zorvel_install_man_page program)
  set(source ${zorvel_man_dir}/${program}.1)
  file(READ ${source} text)
  set(footer "\"Zorvel Peel\" \"User Commands\"")
  string(FIND "${text}" "${footer}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${source}: its .TH line does not end in ${footer}")
  endif()
  string(REPLACE "${footer}" "\"Zorvel Peel ${PROJECT_VERSION}\" \"User Commands\"" text "${text}")
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  file(GENERATE OUTPUT ${page} CONTENT "${text}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

install(TARGETS zorvel-peel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
zorvel_install_man_page(zorvel-peel)

# A tool may be missing from a build (its libraries were not found, or its
# directory is not there yet); the rest installs without it.
foreach(tool zorvel-peel-shot zorvel-peel-export)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    zorvel_install_man_page(${tool})
  endif()
endforeach()

# The menu entry starts the viewer from the PATH; its icon is the fruit at
# the usual sizes (drawn by the shot tool: scripts/icon.sh). Both it and the
# AppStream file are named after the application's id, ZORVEL_APP_ID of the
# top-level CMakeLists.txt.
install(FILES ${zorvel_packaging_dir}/zorvel-peel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${ZORVEL_APP_ID}.desktop)
install(DIRECTORY ${zorvel_packaging_dir}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
configure_file(${zorvel_packaging_dir}/zorvel-peel.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${ZORVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ZORVEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
