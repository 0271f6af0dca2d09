// The DOS file and console operations of the reader, through INT 21h.
//
// DOS keeps every register but those a function returns in: each call below
// gives DOS the registers its function reads and takes back AX and the carry
// flag, so nothing else is saved or set around it.
#include "../dos.h"

#include <stdint.h>

int16_t open_document(const char *name)
{
	// AH=3Dh open existing file, AL=00h read only; DS:DX the ASCIZ name. Handles are binary: no translation.
	uint16_t ax = 0x3D00;
	bool carry;
	asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "d"((uint16_t)(uintptr_t)name) : "memory");
	return carry ? -1 : (int16_t)ax;   // carry set: AX is the error code
}

int16_t read_block(int16_t handle, uint8_t *buffer, uint16_t size)
{
	// AH=3Fh read from handle BX, CX bytes to DS:DX; AX is the count read.
	uint16_t ax = 0x3F00;
	bool carry;
	asm volatile("int $0x21"
		     : "+a"(ax), "=@ccc"(carry)
		     : "b"(handle), "c"(size), "d"((uint16_t)(uintptr_t)buffer)
		     : "memory");
	return carry ? -1 : (int16_t)ax;   // carry set: AX is the error code
}

void close_document(int16_t handle)
{
	// AH=3Eh close handle BX; nothing is left to do if it fails.
	uint16_t ax = 0x3E00;
	asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
}

bool key_ready()
{
	uint16_t ax = 0x0B00;   // AH=0Bh check standard input status: AL=FFh when a key waits
	asm volatile("int $0x21" : "+a"(ax) : : "cc");
	return (uint8_t)ax != 0;
}

uint8_t read_key()
{
	uint16_t ax = 0x0800;   // AH=08h character input from standard input, no echo
	asm volatile("int $0x21" : "+a"(ax) : : "cc");
	return (uint8_t)ax;
}
