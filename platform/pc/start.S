// Start-up of a .COM: DOS has loaded the image at offset 0x100 with CS, DS,
// ES and SS all on the one segment and SP near its top. com_main is the
// program's entry; its return value is the exit status.

	.code16
	.section .start, "ax"
	.globl	_start
_start:
	// DOS gives a .COM the largest free block, which may be smaller than the
	// image, BSS and stack: the word at offset 2 of the program segment
	// prefix is the segment just past the block, and anything written past
	// it belongs to someone else.
	movw	%cs, %ax
	movw	2, %dx
	subw	%ax, %dx

	// A block under 64 KB ends below the stack DOS set near the segment's
	// top: the stack starts at the block's end instead, also for the one
	// INT 21h of a program short of memory.
	cmpw	$0x1000, %dx
	jae	1f
	movw	%dx, %bx
	shlw	$4, %bx
	movw	%bx, %sp
1:
	// A block too short for the image, BSS and stack ends the program
	// before it writes anything at all.
	cmpw	$com_paragraphs, %dx
	jb	short_of_memory

	// The compiled code addresses the stack through ESP: its high word must be 0.
	movzwl	%sp, %esp

	// The BSS is not part of the file: whatever DOS left there is cleared.
	cld
	movw	$__bss_start, %di
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb

	// The entry is 32-bit-call code, as all code built with -m16.
	calll	com_main

	// INT 21h AH=4Ch: end the process with exit status AL.
	movb	$0x4C, %ah
	int	$0x21

short_of_memory:
	// INT 21h AH=4Ch with DOS's own code for "insufficient memory".
	movw	$0x4C08, %ax
	int	$0x21

	.section .note.GNU-stack, "", @progbits
