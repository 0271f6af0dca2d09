# libfribidi built from Debian's source of the very version the Linux build
# links (libfribidi-dev), with this build's compiler, for the targets Debian has
# no libfribidi for (the web page, Windows): the target fribidi, a static
# library with fribidi's headers. scripts/setup fetches the source into a
# cache kept by version; FRIBIDI_SOURCE_DIR names another.
#
# The tables are the ones the source ships, which Debian's own build compiles
# as they are (its library reports Unicode 10.0.0); the unidata beside them is
# newer, and tables made from it would class some characters otherwise than
# the Linux program does.
if(TARGET fribidi)
  return()
endif()

# The source: where FRIBIDI_SOURCE_DIR says, else the cache of the version installed.
set(FRIBIDI_SOURCE_DIR "" CACHE PATH "fribidi's source; empty: the one scripts/setup fetches")
set(fribidi_source ${FRIBIDI_SOURCE_DIR})
if(NOT fribidi_source)
  execute_process(COMMAND dpkg-query -W -f=\${Version} libfribidi-dev
    OUTPUT_VARIABLE fribidi_debian_version RESULT_VARIABLE fribidi_query_failed ERROR_QUIET)
  if(fribidi_query_failed)
    message(FATAL_ERROR "libfribidi-dev is not installed: run scripts/setup --packages-only")
  endif()
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(fribidi_source $ENV{XDG_CACHE_HOME}/quorla/fribidi-${fribidi_debian_version})
  else()
    set(fribidi_source $ENV{HOME}/.cache/quorla/fribidi-${fribidi_debian_version})
  endif()
endif()
if(NOT EXISTS ${fribidi_source}/lib/fribidi.h)
  message(FATAL_ERROR "no fribidi source in ${fribidi_source}: run scripts/setup --packages-only")
endif()

# The two headers fribidi's configure writes, from what its own build file says of it.
file(STRINGS ${fribidi_source}/meson.build fribidi_project REGEX "^project\\(")
string(REGEX MATCH "version: *'([0-9]+)\\.([0-9]+)\\.([0-9]+)'" fribidi_version_found "${fribidi_project}")
set(FRIBIDI_MAJOR_VERSION ${CMAKE_MATCH_1})
set(FRIBIDI_MINOR_VERSION ${CMAKE_MATCH_2})
set(FRIBIDI_MICRO_VERSION ${CMAKE_MATCH_3})
set(FRIBIDI_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
set(PACKAGE fribidi)
set(PACKAGE_NAME "GNU FriBidi")
set(PACKAGE_BUGREPORT "")
file(STRINGS ${fribidi_source}/meson.build fribidi_interface REGEX "^interface_version = ")
string(REGEX REPLACE ".*= *" "" FRIBIDI_INTERFACE_VERSION "${fribidi_interface}")
set(SIZEOF_INT 4)
set(FRIBIDI_MSVC_BUILD_PLACEHOLDER "#undef FRIBIDI_BUILT_WITH_MSVC")
set(fribidi_generated ${CMAKE_BINARY_DIR}/fribidi)
configure_file(${fribidi_source}/lib/fribidi-config.h.in ${fribidi_generated}/fribidi-config.h @ONLY)
file(WRITE ${fribidi_generated}/config.h.new
  "/* What fribidi's sources ask of the C library: the standard headers. */\n"
  "#define HAVE_STDLIB_H 1\n#define HAVE_STRING_H 1\n#define STDC_HEADERS 1\n"
  "#define HAVE_MEMMOVE 1\n#define HAVE_MEMSET 1\n#define HAVE_STRINGIZE 1\n")
file(COPY_FILE ${fribidi_generated}/config.h.new ${fribidi_generated}/config.h ONLY_IF_DIFFERENT)

set(fribidi_sources
  fribidi.c
  fribidi-arabic.c
  fribidi-bidi.c
  fribidi-bidi-types.c
  fribidi-brackets.c
  fribidi-deprecated.c
  fribidi-joining.c
  fribidi-joining-types.c
  fribidi-mirroring.c
  fribidi-run.c
  fribidi-shape.c)
list(TRANSFORM fribidi_sources PREPEND ${fribidi_source}/lib/)
add_library(fribidi STATIC ${fribidi_sources})
target_include_directories(fribidi SYSTEM PUBLIC ${fribidi_generated} ${fribidi_source}/lib)
# Its licence, which goes out with what has the library built in.
set_target_properties(fribidi PROPERTIES LICENCE_FILE ${fribidi_source}/COPYING)
target_compile_definitions(fribidi PRIVATE HAVE_CONFIG_H)
# Their code, their warnings: not this project's to mend.
target_compile_options(fribidi PRIVATE -w)
