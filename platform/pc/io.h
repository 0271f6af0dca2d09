// One-line helpers for the real PC: port I/O and display memory through a
// segment register. Each BIOS and DOS call is written where it is made, with
// the registers it reads and writes.
// Everything here is -m16 code: 32-bit registers, 16-bit segments, a 386.
#ifndef QUORLA_PLATFORM_PC_IO_H
#define QUORLA_PLATFORM_PC_IO_H

#include <stdint.h>

// Display memory of the colour text modes lies at this segment.
#define DISPLAY_SEGMENT 0xB800u

static inline void outb(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }
static inline uint8_t inb(uint16_t port) { uint8_t value; asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port)); return value; }

// Far loads and stores through FS, which the compiler's own code never uses.
static inline void set_fs(uint16_t segment) { asm volatile("movw %w0, %%fs" : : "rm"(segment)); }
static inline void wrfs16(uint16_t offset, uint16_t value) { asm volatile("movw %w1, %%fs:(%k0)" : : "r"((uint32_t)offset), "r"(value) : "memory"); }
static inline uint16_t rdfs16(uint16_t offset) { uint16_t value; asm volatile("movw %%fs:(%k1), %w0" : "=r"(value) : "r"((uint32_t)offset) : "memory"); return value; }

// ES:DI = display memory from cell first on; ES comes back as it was, since the compiler's own string code relies on it.
static inline void display_fill(uint16_t first, uint16_t count, uint16_t value) { uint32_t di = (uint32_t)first * 2, cx = count; asm volatile("pushw %%es; movw %w[seg], %%es; rep stosw; popw %%es" : "+D"(di), "+c"(cx) : "a"(value), [seg] "r"((uint16_t)DISPLAY_SEGMENT) : "memory"); }

// DS:SI and ES:DI both in display memory, ascending (the direction flag is clear); DS and ES come back as they were.
static inline void display_move(uint16_t dest, uint16_t src, uint16_t count) { uint32_t di = (uint32_t)dest * 2, si = (uint32_t)src * 2, cx = count; asm volatile("pushw %%ds; pushw %%es; movw %w[seg], %%es; movw %w[seg], %%ds; rep movsw; popw %%es; popw %%ds" : "+D"(di), "+S"(si), "+c"(cx) : [seg] "r"((uint16_t)DISPLAY_SEGMENT) : "memory"); }

#endif
