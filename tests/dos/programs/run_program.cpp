#include "run_program.h"

#include "int_call.h"

// The EXEC parameter block of INT 21h AH=4Bh AL=00h.
struct exec_block {
	uint16_t environment;   // 0: a copy of this program's
	uint16_t tail_offset, tail_segment;
	uint16_t fcb1_offset, fcb1_segment;
	uint16_t fcb2_offset, fcb2_segment;
};

static const uint8_t empty_tail[2] = {0, '\r'};
static const uint8_t empty_fcb[16] = {};
static exec_block block;
static uint16_t exec_ax;
static bool exec_carry;

bool run_program(const char *name, uint16_t &ended)
{
	uint16_t segment;
	asm("movw %%cs, %w0" : "=r"(segment));
	block = {0,       (uint16_t)(uintptr_t)empty_tail, segment, (uint16_t)(uintptr_t)empty_fcb,
		 segment, (uint16_t)(uintptr_t)empty_fcb,  segment};
	// AH=4Bh AL=00h load and run DS:DX with the parameter block at ES:BX (ES
	// is this segment). DOS may change any register across it but CS, IP,
	// SS and SP, so all are saved, and the results go through memory once
	// DS is back.
	asm volatile(
		"pushal; pushw %%ds; pushw %%es; int $0x21; popw %%es; popw %%ds; "
		"movw %%ax, %[ax]; setc %[carry]; popal"
		: [ax] "=m"(exec_ax), [carry] "=m"(exec_carry)
		: "a"(0x4B00), "b"((uint16_t)(uintptr_t)&block), "d"((uint16_t)(uintptr_t)name)
		: "memory", "cc");
	if (exec_carry)
		return false;
	int_regs r = {0x4D00, 0, 0, 0, false};   // AH=4Dh: how the child ended
	intcall<0x21>(r);
	ended = r.ax;
	return true;
}
