# The ZIP quorla is given out in for Windows (cpack -G ZIP in build-windows/):
# quorla-VERSION-win64.zip, one folder of quorla.exe, QUORLA.COM with the
# sample document, a README on unpacking and running it, the licence, and
# the licence of libfribidi, which quorla.exe has built in.
install(TARGETS quorla RUNTIME DESTINATION .)
install(FILES ${QUORLA_COM} examples/quorla.doc DESTINATION .)
install(FILES packaging/README-windows.txt DESTINATION . RENAME README.txt)
install(FILES packaging/copyright DESTINATION . RENAME LICENCE.txt)
get_target_property(fribidi_licence fribidi LICENCE_FILE)
install(FILES ${fribidi_licence} DESTINATION . RENAME COPYING.fribidi.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quorla)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The debugging information stays in the build tree's quorla.exe.
set(CPACK_STRIP_FILES ON)
include(CPack)
