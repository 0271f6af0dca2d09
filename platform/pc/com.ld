/* A .COM: one flat image at offset 0x100 of the segment DOS loads it into,
   the start-up code first; the BSS and then the stack follow it in the same
   64 KB segment, up to offset 0xFFFF. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 2048;

SECTIONS
{
	. = 0x100;
	.text : { *(.start) *(.text .text.*) }
	.rodata : { *(.rodata .rodata.*) }
	.data : { *(.data .data.*) }
	/* Constructors would need start-up code that this program has not got. */
	.init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
	.bss (NOLOAD) : {
		__bss_start = .;
		*(.bss .bss.* COMMON)
		__bss_end = .;
	}
	_end = .;

	/DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "a .COM has no constructors: static objects must need no run-time initialisation")
/* The paragraphs from the program segment prefix on that the program needs:
   the start-up ends it at once when DOS gives it fewer. */
com_paragraphs = (_end + STACK_SIZE + 15) / 16;

ASSERT(_end + STACK_SIZE <= 0x10000, "code, data, BSS and a 2 KB stack do not fit in the 64 KB segment of a .COM")

/* The program segment prefix in front of the image. */
psp_command_tail = 0x80;
