# Installing quorla and packaging it for Debian: the program, its manual page,
# QUORLA.COM with the sample document, the documentation, a desktop entry for
# "Open with" on text files, and its icon drawn from the VGA picture.
include(GNUInstallDirs)

set(QUORLA_MAINTAINER "quorla developers <quorla@example.org>")

# The manual page, with the version in its header line, compressed as Debian installs it.
set(VERSION ${PROJECT_VERSION})
configure_file(docs/quorla.1.in quorla.1 @ONLY)
add_custom_command(OUTPUT quorla.1.gz
  COMMAND gzip -9 -n -c quorla.1 > quorla.1.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/quorla.1
  VERBATIM)

# The changelog a native Debian package carries, dated by SOURCE_DATE_EPOCH where set.
string(TIMESTAMP QUORLA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in changelog @ONLY)
add_custom_command(OUTPUT changelog.gz
  COMMAND gzip -9 -n -c changelog > changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)

# The icon: a corner of the screen in mid-roll, in the sizes where its dots stay whole.
find_package(ZLIB REQUIRED)
add_executable(make_icon packaging/make_icon.cpp packaging/png_file.cpp)
target_link_libraries(make_icon PRIVATE font_files ZLIB::ZLIB)
set(QUORLA_ICON_SIZES 64 128 256)
set(icons)
foreach(size ${QUORLA_ICON_SIZES})
  add_custom_command(OUTPUT icons/${size}/quorla.png
    COMMAND ${CMAKE_COMMAND} -E make_directory icons/${size}
    COMMAND make_icon ${size} icons/${size}/quorla.png
    DEPENDS make_icon
    VERBATIM)
  list(APPEND icons ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/quorla.png)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/quorla.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(install_files ALL DEPENDS
  ${CMAKE_CURRENT_BINARY_DIR}/quorla.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${icons})

install(TARGETS quorla RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The video writer, where quorla looks for it from its own directory.
install(TARGETS quorla_video LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorla)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quorla.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUORLA_COM} examples/quorla.doc DESTINATION ${CMAKE_INSTALL_DATADIR}/quorla)
install(FILES README.md packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/quorla.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorla)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORLA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "document reader that rolls text up a VGA text screen")
set(CPACK_PACKAGE_DESCRIPTION
  "quorla rolls a document smoothly up an emulated VGA text screen, a few scan\n"
  "lines per frame in step with the vertical retrace, in a window, in a\n"
  "terminal, or with no screen at all and a frame-exact trace. Ordinary text\n"
  "files in the locale's character set are read with --text.\n"
  "\n"
  "The package also holds QUORLA.COM, the same reader as a DOS program.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries quorla is linked to are what the package depends on; those of
# the video writer it only recommends, since quorla does all else without them.
# cpack's own dpkg-shlibdeps run would make them all dependencies, so the
# package's fields are worked out at packaging time by package_depends.cmake.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(QUORLA_RECOMMENDS console-data)
set(QUORLA_PROGRAM_FILE $<TARGET_FILE:quorla>)
set(QUORLA_VIDEO_MODULE_FILE $<TARGET_FILE:quorla_video>)
configure_file(cmake/package_depends.cmake.in package_depends.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/package_depends.cmake
  INPUT ${CMAKE_CURRENT_BINARY_DIR}/package_depends.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package_depends.cmake)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
