# Install rules: the viewer, the companion tools that this build makes, and a
# manual page for each. Included from the top-level CMakeLists.txt after the
# tools directory has been read, so that the tools' targets are known here.
#
#   cmake --install <build dir> [--prefix <dir>]
#
# puts the programs in bin/ and the pages in share/man/man1/ under the prefix.
include(GNUInstallDirs)

set(zorvel_man_dir ${CMAKE_CURRENT_LIST_DIR}/../man)

install(TARGETS zorvel-peel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${zorvel_man_dir}/zorvel-peel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A tool may be missing from a build (its libraries were not found, or its
# directory is not there yet); the rest installs without it.
foreach(tool zorvel-peel-shot zorvel-peel-export)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${zorvel_man_dir}/${tool}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
