# Installs the build into a fresh prefix and runs the installed program's command line
# without a display. cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=a.b.c.d -DICON_SIZES="16;..." -P InstallCheck.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}): ${err}")
endif()

set(expected bin/Lumacet share/applications/lumacet.desktop share/icons/hicolor/scalable/apps/lumacet.svg)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The starter gallery of the build, when it has one, is installed whole.
if(IS_DIRECTORY ${BUILD_DIR}/ImageObjects)
  file(GLOB pictures RELATIVE ${BUILD_DIR}/ImageObjects ${BUILD_DIR}/ImageObjects/*)
  foreach(picture IN LISTS pictures)
    if(NOT EXISTS ${PREFIX}/share/lumacet/ImageObjects/${picture})
      message(FATAL_ERROR "gallery picture not installed: ${picture}")
    endif()
  endforeach()
endif()

# Each PNG must be a PNG of the size its folder names (width and height from the header).
foreach(size IN LISTS ICON_SIZES)
  set(png ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/lumacet.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "not installed: ${png}")
  endif()
  file(READ ${png} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${png}: not a ${size}x${size} PNG (${signature}, ${width}x${height})")
  endif()
endforeach()

# No display of any kind: the command line must be answered before one is needed.
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" major_minor "${VERSION}")
string(REPLACE "." "\\." major_minor_re "${major_minor}")
set(cases
  "--version|0|^Lumacet ${major_minor_re}\\.[0-9A-Za-z]+\n$|^$"
  "--help|0|^Usage: Lumacet \\[options\\] \\[FILE\\]\n.*--version|^$"
  "--no-such-option|2|^$|^Lumacet: .*no-such-option.*\nUsage: Lumacet")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 argument)
  list(GET parts 1 want_rc)
  list(GET parts 2 want_out)
  list(GET parts 3 want_err)
  execute_process(COMMAND ${no_display} ${PREFIX}/bin/Lumacet ${argument}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT rc STREQUAL want_rc OR NOT out MATCHES "${want_out}" OR NOT err MATCHES "${want_err}")
    message(FATAL_ERROR "Lumacet ${argument}: exit ${rc} (want ${want_rc})\nout: ${out}\nerr: ${err}")
  endif()
endforeach()
# Started with a picture but without a display, or with one that cannot be opened: one
# line says so, the status is 1 (no abort) and the picture is left as it was.
set(picture ${PREFIX}/../no-display.jpg)
# The sample maker's toolkit allocations at exit are no concern of a sanitizer build.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${SAMPLE} ${picture} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write the sample picture (${rc}): ${err}")
endif()
file(SHA256 ${picture} before)
foreach(display "--unset=DISPLAY" "DISPLAY=:6013")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM ${display}
                          ${PREFIX}/bin/Lumacet ${picture}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  file(SHA256 ${picture} after)
  if(NOT rc STREQUAL "1" OR NOT out STREQUAL "" OR NOT err MATCHES "^Lumacet: no display found[^\n]*\n$"
     OR NOT after STREQUAL before)
    message(FATAL_ERROR "Lumacet FILE with ${display}: exit ${rc} (want 1)\nout: ${out}\nerr: ${err}\n"
                        "picture ${before} -> ${after}")
  endif()
endforeach()
message(STATUS "installed into ${PREFIX}; --version, --help, an unknown option and a start without a display answer as they should")
