// Start-up of a .COM: DOS has loaded the image at offset 0x100 with CS, DS,
// ES and SS all on the one segment and SP near its top. com_main is the
// program's entry; its return value is the exit status.

	.code16
	.section .start, "ax"
	.globl	_start
_start:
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

	.section .note.GNU-stack, "", @progbits
