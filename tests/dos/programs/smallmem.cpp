// SMALLMEM.COM PARAGRAPHS PROGRAM: runs PROGRAM (a name with its extension)
// in a memory block of exactly PARAGRAPHS paragraphs, for the tests of a
// program that DOS gives too little memory, and checks that the program
// wrote nothing past its block. Its exit status is the program's; 241 for
// wrong arguments, 242 when the memory cannot be laid out so, 243 when DOS
// cannot start the program, 244 when it did not end normally, 245 when it
// wrote past its block.
//
// DOS gives a .COM the largest free block, after putting a copy of the
// environment in the first free block that holds it. So this program keeps
// a small hole right after itself for the environment, then a block of
// PARAGRAPHS paragraphs to give back, then a 64 KB guard with a pattern in
// it, and takes everything above. The block to give back is made by
// shrinking a larger one to its first paragraph, which stays between the
// hole and the block and keeps DOS from joining the two when both are free.
#include "command_tail.h"
#include "int_call.h"
#include "io.h"
#include "run_program.h"

#define WORD_SIZE 64
#define SEGMENT_PARAGRAPHS 0x1000u   // this program's own 64 KB segment, stack included
#define HOLE_PARAGRAPHS 0x40u        // room for the copy of the environment
#define GUARD_PARAGRAPHS 0x1000u     // all a .COM's segment can reach past a smaller block

static char word[WORD_SIZE];
static char program[WORD_SIZE];
static uint16_t guard;       // the guard's segment
static uint16_t dos_words;   // the guard's offset of the words DOS itself writes

// The decimal number in word; false when it is not one that fits 16 bits.
static bool parse_paragraphs(uint16_t &value)
{
	uint32_t n = 0;
	for (uint16_t i = 0; word[i]; i++) {
		if (word[i] < '0' || word[i] > '9')
			return false;
		n = n * 10 + (uint32_t)(word[i] - '0');
		if (n > 0xFFFF)
			return false;
	}
	value = (uint16_t)n;
	return word[0] != 0;
}

// INT 21h AH=4Ah: this program's block resized to paragraphs; false when DOS refuses.
static bool resize_self(uint16_t paragraphs)
{
	int_regs r = {0x4A00, paragraphs, 0, 0, false};   // ES is this program's segment prefix, as at its start
	intcall<0x21>(r);
	return !r.carry;
}

// INT 21h AH=48h with BX=FFFFh fails and gives the largest free block in BX.
static uint16_t largest_free()
{
	int_regs r = {0x4800, 0xFFFF, 0, 0, false};
	intcall<0x21>(r);
	return r.carry ? r.bx : 0xFFFF;
}

// INT 21h AH=48h: a block of paragraphs; its segment, or 0 when there is no such block.
static uint16_t allocate(uint16_t paragraphs)
{
	int_regs r = {0x4800, paragraphs, 0, 0, false};
	intcall<0x21>(r);
	return r.carry ? 0 : r.ax;
}

// INT 21h AH=4Ah: the block at segment resized to paragraphs; false when DOS refuses.
static bool resize_block(uint16_t segment, uint16_t paragraphs)
{
	uint16_t ax = 0x4A00;
	bool carry;
	asm volatile("pushw %%es; movw %w[seg], %%es; int $0x21; popw %%es"
		     : "+a"(ax), "+b"(paragraphs), "=@ccc"(carry)
		     : [seg] "r"(segment)
		     : "memory", "cc");
	return !carry;
}

// The pattern word at offset of the guard.
static uint16_t pattern(uint16_t offset)
{
	return (uint16_t)(offset ^ 0xA55A);
}

// Fills the guard with its pattern, or checks it is still there. DOS starts
// a .COM with SP at offset FFFEh of its segment, past a block as small as
// this, and writes the three words from FFFAh on itself (a 0 word to return
// to, and the address it starts the program through): those are not the
// program's.
static bool guard_pattern(bool fill)
{
	set_fs(guard);
	for (uint32_t offset = 0; offset < 0x10000; offset += 2) {
		if (fill)
			wrfs16((uint16_t)offset, pattern((uint16_t)offset));
		else if ((offset < dos_words || offset >= dos_words + 6u) &&
			 rdfs16((uint16_t)offset) != pattern((uint16_t)offset))
			return false;
	}
	return true;
}

// Lays the memory out as above: free are only the hole and a block of exactly paragraphs.
static bool lay_out(uint16_t paragraphs)
{
	if (!resize_self(SEGMENT_PARAGRAPHS + HOLE_PARAGRAPHS))
		return false;
	// The separator's paragraph, the control block of what follows it, and the block to give.
	uint16_t separator = allocate((uint16_t)(paragraphs + 2));
	guard = allocate(GUARD_PARAGRAPHS);
	if (!separator || !guard)
		return false;
	// The program's segment starts after the separator and the control block; the guard's after the block and its own.
	dos_words = (uint16_t)(0xFFFA - (guard - (separator + 2)) * 16u);
	guard_pattern(true);
	uint16_t rest = largest_free();
	if (rest != 0xFFFF && rest != 0 && !allocate(rest))
		return false;
	return resize_block(separator, 1) && resize_self(SEGMENT_PARAGRAPHS) && largest_free() == paragraphs;
}

extern "C" int com_main()
{
	uint16_t paragraphs;
	if (!next_word(word, WORD_SIZE) || !parse_paragraphs(paragraphs) || !next_word(program, WORD_SIZE))
		return 241;
	if (!lay_out(paragraphs))
		return 242;

	uint16_t ended;
	if (!run_program(program, ended))
		return 243;
	if (ended >> 8 != 0)
		return 244;
	if (!guard_pattern(false))
		return 245;
	return (uint8_t)ended;
}
