// The one path of the test programs' BIOS and DOS interrupt calls: AX, BX,
// CX and DX in and out of every call, BP, DS and ES saved around it, SI and
// DI given up. It is larger than a call that names only the registers its
// function uses, as QUORLA.COM's calls do, but the test programs have room to
// spare and are plainer for it.
#ifndef QUORLA_TESTS_DOS_INT_CALL_H
#define QUORLA_TESTS_DOS_INT_CALL_H

#include <stdint.h>

// Registers in and out of an interrupt call; carry is the carry flag on return.
struct int_regs {
	uint16_t ax, bx, cx, dx;
	bool carry;
};

// Calls interrupt vector with r; BP, DS and ES are kept, since some BIOSes change them.
template <uint8_t vector>
static inline __attribute__((always_inline)) void intcall(int_regs &r) { asm volatile("pushl %%ebp; pushw %%ds; pushw %%es; int %[vector]; popw %%es; popw %%ds; popl %%ebp" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(r.carry) : [vector] "i"(vector) : "esi", "edi", "memory", "cc"); }

#endif
