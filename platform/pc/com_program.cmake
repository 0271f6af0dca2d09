# How a DOS build goes: the toolchain's flags alone, and com_program to
# link a .COM. Included by QUORLA.COM's project and by the project of the
# DOS programs its tests run, both configured with cmake/i386-dos-com.cmake.

# The toolchain's flags and only those: whatever the cache, the environment
# (CXXFLAGS) or a build type would add is dropped.
foreach(lang CXX ASM)
  set(CMAKE_${lang}_FLAGS "${CMAKE_${lang}_FLAGS_INIT}")
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    set(CMAKE_${lang}_FLAGS_${config} "")
  endforeach()
endforeach()
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

set(COM_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/com.ld)
# The start-up every .COM begins with.
set(COM_START ${CMAKE_CURRENT_LIST_DIR}/start.S)

# com_program(<output> <object libraries>...): links the objects into an ELF
# image by the linker script, which fails the build when the program does not
# fit its segment, then takes the flat binary out of it. The objects' one
# com_main is the entry.
function(com_program output)
  get_filename_component(name ${output} NAME_WE)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  set(objects)
  foreach(library ${ARGN})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_LINKER} -m elf_i386 -nostdlib --gc-sections --no-warn-rwx-segments -T ${COM_LINKER_SCRIPT}
            -Map=${CMAKE_CURRENT_BINARY_DIR}/${name}.map -o ${elf} ${objects}
    COMMAND ${CMAKE_OBJCOPY} -O binary ${elf} ${output}
    DEPENDS ${ARGN} ${objects} ${COM_LINKER_SCRIPT}
    COMMAND_EXPAND_LISTS
    VERBATIM)
  add_custom_target(${name}_com ALL DEPENDS ${output})
endfunction()
