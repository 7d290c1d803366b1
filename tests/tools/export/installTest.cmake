# The install rules (cmake/Install.cmake): installs the build into a scratch
# prefix and checks what lands there (the programs, their pages, the menu
# entry named after the application's id, its icon at every size of
# packaging/icons/ and the AppStream file), that the installed export tool
# runs from there, that each tool's --version and each page's footer give
# the project's version, and that every manual page renders with man -l
# without a warning and carries what it is meant to: the viewer's page every
# key and the arrows, each tool's page every option its --help lists and the
# key-sequence syntax.
#
#   cmake -DBUILD_DIR=<build> -DSCRATCH_DIR=<dir> -DWITH_SHOT=<0|1>
#         -DVERSION=<project version> -DAPP_ID=<id> -P installTest.cmake
foreach(var BUILD_DIR SCRATCH_DIR WITH_SHOT VERSION APP_ID)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "installTest: ${var} is not set")
  endif()
endforeach()

set(prefix ${SCRATCH_DIR}/prefix)
file(REMOVE_RECURSE ${SCRATCH_DIR})
file(MAKE_DIRECTORY ${SCRATCH_DIR})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

# Exactly these files, nothing more.
set(programs zorvel-peel zorvel-peel-export)
if(WITH_SHOT)
  list(APPEND programs zorvel-peel-shot)
endif()
set(expected share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml)
foreach(program ${programs})
  list(APPEND expected bin/${program} share/man/man1/${program}.1)
endforeach()
set(icons ${CMAKE_CURRENT_LIST_DIR}/../../../packaging/icons)
file(GLOB_RECURSE icon_files RELATIVE ${icons} ${icons}/hicolor/*/apps/zorvel-peel.png)
if(NOT icon_files)
  message(FATAL_ERROR "no icons in ${icons}")
endif()
foreach(icon ${icon_files})
  list(APPEND expected share/icons/${icon})
endforeach()
list(SORT expected)
file(GLOB_RECURSE installed RELATIVE ${prefix} LIST_DIRECTORIES false ${prefix}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}\n"
          "(is include(cmake/Install.cmake) in the top-level CMakeLists.txt?)")
endif()
foreach(program ${programs})
  execute_process(COMMAND test -x ${prefix}/bin/${program} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "bin/${program} is not executable")
  endif()
endforeach()

# The menu entry starts the installed viewer and shows the installed icon.
file(STRINGS ${prefix}/share/applications/${APP_ID}.desktop entry)
list(FIND entry "Exec=zorvel-peel" exec_at)
list(FIND entry "Icon=zorvel-peel" icon_at)
if(exec_at LESS 0 OR icon_at LESS 0)
  message(FATAL_ERROR "the menu entry should start zorvel-peel with the icon zorvel-peel:\n${entry}")
endif()
file(READ ${prefix}/share/metainfo/${APP_ID}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<id>${APP_ID}</id>" OR
   NOT metainfo MATCHES "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
  message(FATAL_ERROR "the AppStream file does not carry the id ${APP_ID} and its menu entry")
endif()

# The installed export tool works away from the build tree.
execute_process(COMMAND ${prefix}/bin/zorvel-peel-export --keys u --output ${SCRATCH_DIR}/mesh.ply
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT EXISTS ${SCRATCH_DIR}/mesh.ply)
  message(FATAL_ERROR "the installed zorvel-peel-export failed (${status}): ${err}")
endif()

find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man not found: install the Debian package man-db")
endif()

# render(PAGE VAR): the page as man -l shows it, 80 columns wide.
function(render page var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MANPAGER=cat MAN_KEEP_FORMATTING=
                          ${MAN} --warnings -E UTF-8 -l ${page}
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "man -l ${page}: status ${status}, messages:\n${err}")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# expect_tags(PAGE TEXT TAG...): each TAG starts a tagged paragraph, alone on
# its line or followed by the paragraph's text, which man pads to the
# paragraph's indent (two spaces at least for these short tags, so that a
# line of text that merely begins with a word like "a" does not count).
function(expect_tags page text)
  foreach(tag ${ARGN})
    string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" pattern "${tag}")
    if(NOT text MATCHES "\n +${pattern}(  |\n)")
      message(FATAL_ERROR "${page}: no entry for '${tag}'")
    endif()
  endforeach()
endfunction()

function(expect_sections page text)
  foreach(section ${ARGN})
    if(NOT text MATCHES "\n${section}\n")
      message(FATAL_ERROR "${page}: no section ${section}")
    endif()
  endforeach()
endfunction()

set(man1 ${prefix}/share/man/man1)
foreach(program ${programs})
  render(${man1}/${program}.1 text)
  expect_sections(${program}.1 "${text}" NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO")
  if(NOT text MATCHES "\n +${program} +- ")
    message(FATAL_ERROR "${program}.1: the NAME line does not name ${program}")
  endif()
  # The footer's left: the source and its version.
  if(NOT text MATCHES "\nZorvel Peel ${VERSION} +[^\n]*\n*$")
    message(FATAL_ERROR "${program}.1: the footer does not show Zorvel Peel ${VERSION}")
  endif()

  if(program STREQUAL "zorvel-peel")
    # Every row of the key table, tagged with its keys as the page lists
    # them ("u=U" and "x y z" become "u, U" and "x, y, z"; Escape is "Esc").
    expect_sections(${program}.1 "${text}" KEYS "ARROW KEYS")
    # key tags: made by scripts/key-table.py from src/input/keyTable.txt
    set(key_tags
      "u, U"
      "d, D"
      "w"
      "W"
      "n"
      "N"
      "x, y, z"
      "X, Y, Z"
      "m"
      "M"
      "a"
      "s"
      "r"
      "0"
      "Up, Down"
      "Left, Right"
      "b"
      "f"
      "p"
      "q"
      "l"
      "1, 2"
      "Esc"
    )
    # end of key tags
    expect_tags(${program}.1 "${text}" ${key_tags})
  else()
    # Every option that the tool's own --help lists, and the key syntax.
    execute_process(COMMAND ${prefix}/bin/${program} --help
                    RESULT_VARIABLE status OUTPUT_VARIABLE usage)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${program} --help: status ${status}")
    endif()
    string(REGEX MATCHALL "\n  --[a-z][a-z-]*" options "${usage}")
    string(REGEX REPLACE "\n  " "" options "${options}")
    if(options STREQUAL "")
      message(FATAL_ERROR "${program} --help lists no options:\n${usage}")
    endif()
    expect_sections(${program}.1 "${text}" OPTIONS "KEY SEQUENCES")
    execute_process(COMMAND ${prefix}/bin/${program} --version
                    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT said STREQUAL "${program} ${VERSION}\n" OR NOT err STREQUAL "")
      message(FATAL_ERROR "${program} --version: status ${status}, said '${said}' and '${err}', "
              "not '${program} ${VERSION}'")
    endif()
    # An option's entry is the one line that starts with it.
    foreach(option ${options})
      if(NOT text MATCHES "\n +${option}[ \n]")
        message(FATAL_ERROR "${program}.1: option ${option} (from --help) has no entry")
      endif()
    endforeach()
    foreach(word "<Up>" "<Down>" "<Left>" "<Right>" "<Space>" "*N")
      string(FIND "${text}" "${word}" at)
      if(at LESS 0)
        message(FATAL_ERROR "${program}.1: the key syntax lacks ${word}")
      endif()
    endforeach()
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH_DIR})
message(STATUS "installed and checked: ${expected}")
