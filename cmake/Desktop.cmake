# The editor on the Linux desktop: icons for the icon theme, the desktop entry,
# installation to any prefix, the Debian package, and the tests that check them.

# The icon in the sizes the hicolor theme looks for, rendered from its SVG at build time.
set(LUMACET_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(lumacet_render_icons tools/render_icons.cpp)
target_link_libraries(lumacet_render_icons PRIVATE Qt6::Gui Qt6::Svg)
target_compile_options(lumacet_render_icons PRIVATE -Wall -Wextra -Werror)
set(LUMACET_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(LUMACET_ICON_PNGS)
foreach(size IN LISTS LUMACET_ICON_SIZES)
  list(APPEND LUMACET_ICON_PNGS ${LUMACET_ICON_DIR}/${size}x${size}/apps/lumacet.png)
endforeach()
add_custom_command(
  OUTPUT ${LUMACET_ICON_PNGS}
  # The toolkit's own allocations at exit are no concern of a sanitizer build.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:lumacet_render_icons> ${CMAKE_SOURCE_DIR}/resources/lumacet.svg ${LUMACET_ICON_DIR}
          ${LUMACET_ICON_SIZES}
  DEPENDS lumacet_render_icons ${CMAKE_SOURCE_DIR}/resources/lumacet.svg
  COMMENT "Rendering the icon for the icon theme")
add_custom_target(lumacet_icons_png ALL DEPENDS ${LUMACET_ICON_PNGS})

# Layout under the prefix; the program finds its gallery at ../share/lumacet/ImageObjects
# from its bin/ folder, so these two stay as they are.
install(TARGETS Lumacet RUNTIME DESTINATION bin)
install(FILES data/lumacet.desktop DESTINATION share/applications)
install(FILES resources/lumacet.svg DESTINATION share/icons/hicolor/scalable/apps)
install(DIRECTORY ${LUMACET_ICON_DIR}/ DESTINATION share/icons/hicolor)
install(DIRECTORY ${CMAKE_BINARY_DIR}/ImageObjects DESTINATION share/lumacet OPTIONAL)
# Software centres list the editor from its AppStream metadata.
install(FILES data/example.tamsel.lumacet.metainfo.xml DESTINATION share/metainfo)

# The package's copyright file and changelog, compressed as Debian keeps changelogs.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the changelog")
add_custom_target(lumacet_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES data/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION share/doc/lumacet)

# Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME lumacet)
set(CPACK_PACKAGE_VENDOR "Tamsel")
set(CPACK_PACKAGE_CONTACT "Tamsel Support <support@tamsel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Picture editor of Tamsel Lumacet: annotates JPEG photographs")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_STRIP_FILES ON) # the debugging information stays in the build
# Linked libraries are found by dpkg-shlibdeps; what is only used at run time is named
# here: the platform plugins; fonts metric-compatible with Arial, Times New Roman and
# Courier New, which objects name and without which labels are drawn wider in another
# face; xdg-open, which hands the support mail and the home page to the desktop.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2 | fonts-liberation | fonts-croscore, xdg-utils")
set(CPACK_GENERATOR DEB)
include(CPack)

# The desktop entry follows the freedesktop rules, the AppStream metadata AppStream's.
add_test(NAME desktop_entry_valid COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/data/lumacet.desktop)
add_test(NAME metainfo_valid
         COMMAND appstreamcli validate --no-net ${CMAKE_SOURCE_DIR}/data/example.tamsel.lumacet.metainfo.xml)

# The Debian package: what it depends on, its documents, its metadata against its
# desktop entry, and a changelog and release that name this version.
add_test(NAME debian_package
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DVERSION=${PROJECT_VERSION}
                 -P ${CMAKE_SOURCE_DIR}/cmake/PackageCheck.cmake)
set_tests_properties(debian_package PROPERTIES TIMEOUT 600)

# An install into a fresh prefix holds every file, and the installed program answers
# its command line without a display.
add_test(NAME install_and_run
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                 -DVERSION=${PROJECT_VERSION} "-DICON_SIZES=${LUMACET_ICON_SIZES}"
                 -DSAMPLE=$<TARGET_FILE:lumacet_sample>
                 -P ${CMAKE_SOURCE_DIR}/cmake/InstallCheck.cmake)

# Saving on high-DPI screens: one test process per screen scale; the picture saved at
# scale 1 is the reference the others must match pixel for pixel.
foreach(scale 1 1.5 2)
  add_test(NAME high_dpi_save_${scale} COMMAND lumacet_tests --gtest_filter=*HighDpiSave*)
  set_tests_properties(high_dpi_save_${scale} PROPERTIES
    ENVIRONMENT "LUMACET_TEST_SCALE=${scale};LUMACET_HIDPI_REFERENCE=${CMAKE_BINARY_DIR}/high-dpi-reference.jpg"
    TIMEOUT 300)
  if(scale STREQUAL "1")
    set_tests_properties(high_dpi_save_${scale} PROPERTIES FIXTURES_SETUP high_dpi_reference)
  else()
    set_tests_properties(high_dpi_save_${scale} PROPERTIES FIXTURES_REQUIRED high_dpi_reference)
  endif()
endforeach()
