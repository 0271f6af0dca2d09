// CHILD.COM PROGRAM: runs PROGRAM (a name with its extension) as a child,
// for the tests of a keyboard break, and ends with how DOS ended it: exit
// status 0 when PROGRAM ended by itself, 1 when DOS ended it for Ctrl-C or
// Ctrl-Break, 2 for a critical error, 3 when it stayed resident; 241 for
// wrong arguments, 242 when its memory cannot be given back, 243 when DOS
// cannot start it.
//
// A break in a program started straight from a batch file makes FreeCOM ask
// whether to end the batch file; in a program that another one started, it
// ends that program alone and the batch file goes on. The child inherits
// this program's break handler (INT 23h), which asks DOS to end it, so how
// a break ends it does not hang on what the shell's own handler does.
#include "command_tail.h"
#include "int_call.h"
#include "run_program.h"

#define WORD_SIZE 64
#define SEGMENT_PARAGRAPHS 0x1000u   // this program's own 64 KB segment, stack included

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
	// DOS gave this .COM all the memory there is: all but its own segment goes back, for the child.
	int_regs r = {0x4A00, SEGMENT_PARAGRAPHS, 0, 0, false};   // AH=4Ah resize the block at ES, this program's
	intcall<0x21>(r);
	if (r.carry)
		return 242;
	// AH=25h AL=23h: the break vector to DS:DX (DS is this segment); the
	// child's end puts back the vector it started with, this one, and this
	// program's end the shell's.
	r = {0x2523, 0, 0, (uint16_t)(uintptr_t)end_on_break, false};
	intcall<0x21>(r);
	uint16_t ended;
	if (!run_program(program, ended))
		return 243;
	return ended >> 8;
}
