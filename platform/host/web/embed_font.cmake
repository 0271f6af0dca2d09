# Writes OUTPUT, a C++ file holding the system's 8x16 console font as the bytes
# of a plain PSF file, looked for in the order the Linux program looks: the
# page builds its font from them with the same loader.
set(patterns
  /usr/share/consolefonts/default8x16.psf*
  /usr/share/consolefonts/Uni2-VGA16.psf*
  /usr/share/consolefonts/Lat15-VGA16.psf*
  /usr/share/consolefonts/*-VGA16.psf*
  /usr/share/consolefonts/Unifont*8x16*.psf*
  /usr/share/kbd/consolefonts/default8x16.psf*
  /usr/share/kbd/consolefonts/*8x16*.psf*)
foreach(pattern IN LISTS patterns)
  file(GLOB found ${pattern})
  if(found)
    list(SORT found)
    list(GET found 0 font)
    break()
  endif()
endforeach()
if(NOT font)
  message(FATAL_ERROR "no 8x16 console font found for the page; install console-data")
endif()
if(font MATCHES "\\.gz$")
  execute_process(COMMAND gzip -dc ${font} OUTPUT_FILE ${OUTPUT}.psf RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot uncompress ${font}")
  endif()
else()
  configure_file(${font} ${OUTPUT}.psf COPYONLY)
endif()
file(READ ${OUTPUT}.psf hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.new
  "// Generated from ${font}: the page's console font, as a plain PSF file.\n"
  "#include \"web_font.h\"\n\n"
  "const uint8_t web_font_psf[${size}] = {\n${bytes}\n};\n"
  "const size_t web_font_psf_size = ${size};\n")
file(REMOVE ${OUTPUT}.psf)
# Only a changed font touches the file, so the page is not rebuilt for nothing.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
