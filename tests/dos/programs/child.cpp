// CHILD.COM PROGRAM: runs PROGRAM (a name with its extension) as a child,
// for the tests of a keyboard break, and ends with how DOS ended it: exit
// status 0 when PROGRAM ended by itself, 1 when DOS ended it for Ctrl-C or
// Ctrl-Break, 2 for a critical error, 3 when it stayed resident; 241 for
// wrong arguments, 243 when DOS cannot start it.
//
// A break in a program started straight from a batch file goes to the
// shell's own handler, which asks whether to end the batch file. Here the
// break handler (INT 23h) that the child inherits ends the child at once,
// so the batch file goes on, and the test sees the break's end alone.
#include "command_tail.h"
#include "io.h"
#include "run_program.h"

#define WORD_SIZE 64

static char program[WORD_SIZE];

// The break handler: returning far with the carry flag set asks DOS to end the program.
extern "C" void end_on_break();
asm(".pushsection .text.end_on_break, \"ax\"\n"
    "end_on_break:\n"
    "\tstc\n"
    "\tlretw\n"
    ".popsection");

extern "C" int com_main()
{
	if (!next_word(program, WORD_SIZE))
		return 241;
	// AH=25h AL=23h: the break vector to DS:DX (DS is this segment); the
	// child's end puts back the vector it started with, this one, and this
	// program's end the shell's.
	int_regs r = {0x2523, 0, 0, (uint16_t)(uintptr_t)end_on_break, false};
	intcall<0x21>(r);
	uint16_t ended;
	if (!run_program(program, ended))
		return 243;
	return ended >> 8;
}
