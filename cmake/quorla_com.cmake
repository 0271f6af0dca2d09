# QUORLA.COM for the real PC under DOS: a project of its own with its own
# toolchain (the host's GCC emitting 16-bit code), so that no flag of this
# build (build type, sanitizers, CXXFLAGS, the cross compiler of Windows)
# reaches the 16-bit code. The DOS programs of its tests are built the same
# way, by tests/dos. QUORLA_COM is where it is made, for the tests and the
# packages.
include(ExternalProject)
set(COM_BINARY_DIR ${PROJECT_BINARY_DIR}/platform/pc)
ExternalProject_Add(quorla_com
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/platform/pc
  BINARY_DIR ${COM_BINARY_DIR}
  CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/i386-dos-com.cmake
  CMAKE_CACHE_ARGS
    -DREADER_SOURCES:STRING=${READER_SOURCES}
    -DCOM_OUTPUT_DIR:PATH=${PROJECT_BINARY_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/QUORLA.COM)
set(QUORLA_COM ${PROJECT_BINARY_DIR}/QUORLA.COM)
