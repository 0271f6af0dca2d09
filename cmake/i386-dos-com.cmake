# The toolchain of the DOS programs: the host's GCC and binutils emitting
# 16-bit real-mode code for a 386, linked into flat .COM images. Nothing here
# runs on the build machine, and no flag of the host build applies to it.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)

# There is no C library to link a test program against: the compiler checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Real mode, a 386, three arguments in registers, no run-time support of any
# kind (no exceptions, RTTI, guard variables, stack protector or unwind
# tables), no frame pointer (this GCC keeps one in 32-bit code unless told, and nothing
# here walks the stack), one section a function so the link keeps only what
# is called.
set(COM_FLAGS
  "-m16 -march=i386 -mregparm=3 -mpreferred-stack-boundary=2 -mgeneral-regs-only \
-ffreestanding -fno-exceptions -fno-rtti -nostdlib -nostdinc++ -fno-pic -fno-pie \
-fcf-protection=none -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables \
-fno-threadsafe-statics -fno-common -fomit-frame-pointer -ffunction-sections -fdata-sections -Os")
set(CMAKE_CXX_FLAGS_INIT "${COM_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
