# Builds the Debian package from a build folder and checks what it declares and holds.
# cmake -DBUILD_DIR=... -DVERSION=a.b.c.d -P PackageCheck.cmake
cmake_minimum_required(VERSION 3.20)
set(out ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${out})
get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
execute_process(COMMAND ${cmake_bin}/cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${out}
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB debs ${out}/*.deb)
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack failed (${rc}, ${count} packages): ${log}")
endif()

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${debs}: ${text}")
endfunction()

# Labels are drawn in a family metric-compatible with the Windows faces only when one is
# installed; the Help menu reaches the desktop through xdg-open.
execute_process(COMMAND dpkg-deb -f ${debs} Depends OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(want "fonts-liberation2 | fonts-liberation | fonts-croscore" "xdg-utils" "qt6-qpa-plugins")
  string(FIND "${depends}" "${want}" at)
  if(at LESS 0)
    fail("Depends lacks \"${want}\": ${depends}")
  endif()
endforeach()

set(root ${out}/root)
execute_process(COMMAND dpkg-deb -x ${debs} ${root} RESULT_VARIABLE rc)
set(doc ${root}/usr/share/doc/lumacet)
foreach(file copyright changelog.gz)
  if(NOT EXISTS ${doc}/${file})
    fail("no /usr/share/doc/lumacet/${file}")
  endif()
endforeach()

# A machine-readable copyright file with a licence for every file.
file(STRINGS ${doc}/copyright lines)
list(GET lines 0 format)
if(NOT format STREQUAL "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
   OR NOT "Files: *" IN_LIST lines)
  fail("copyright is not in the machine-readable format: ${lines}")
endif()
string(REGEX MATCH "(^|;)License: [^;]+" licence "${lines}")
if(licence STREQUAL "")
  fail("copyright names no licence")
endif()

# The changelog's newest entry is this version.
execute_process(COMMAND gzip -dc ${doc}/changelog.gz OUTPUT_FILE ${out}/changelog RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("changelog.gz is no gzip file")
endif()
execute_process(COMMAND dpkg-parsechangelog -l ${out}/changelog -S Version
                OUTPUT_VARIABLE changelog_version ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT changelog_version STREQUAL VERSION)
  fail("the changelog's newest entry is \"${changelog_version}\", the package ${VERSION} ${err}")
endif()

# The AppStream metadata: valid together with the desktop entry it launches, and its
# newest release is this version.
file(GLOB metainfo ${root}/usr/share/metainfo/*.metainfo.xml)
if(metainfo STREQUAL "")
  fail("no AppStream metadata in /usr/share/metainfo")
endif()
execute_process(COMMAND appstreamcli validate-tree --no-net ${root}/usr
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  fail("appstreamcli validate-tree: ${log}")
endif()
file(READ ${metainfo} xml)
string(REGEX MATCH "<launchable type=\"desktop-id\">([^<]+)</launchable>" _ "${xml}")
if(NOT EXISTS ${root}/usr/share/applications/${CMAKE_MATCH_1})
  fail("the metadata launches \"${CMAKE_MATCH_1}\", which the package does not hold")
endif()
string(REGEX MATCH "<release version=\"([^\"]+)\"" _ "${xml}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  fail("the metadata's newest release is \"${CMAKE_MATCH_1}\", the package ${VERSION}")
endif()
message(STATUS "${debs}: depends on the fonts and xdg-utils; copyright, changelog and metadata of ${VERSION}")
