// The DOS file and console operations of the reader, through INT 21h.
#include "../dos.h"

#include "io.h"

int16_t open_document(const char *name)
{
	// AH=3Dh open existing file, AL=00h read only; DS:DX the ASCIZ name. Handles are binary: no translation.
	int_regs r = {0x3D00, 0, 0, (uint16_t)(uintptr_t)name, false};
	intcall<0x21>(r);
	return r.carry ? -1 : (int16_t)r.ax;   // carry set: AX is the error code
}

int16_t read_block(int16_t handle, uint8_t *buffer, uint16_t size)
{
	// AH=3Fh read from handle BX, CX bytes to DS:DX; AX is the count read.
	int_regs r = {0x3F00, (uint16_t)handle, size, (uint16_t)(uintptr_t)buffer, false};
	intcall<0x21>(r);
	return r.carry ? -1 : (int16_t)r.ax;   // carry set: AX is the error code
}

void close_document(int16_t handle)
{
	// AH=3Eh close handle BX; nothing is left to do if it fails.
	int_regs r = {0x3E00, (uint16_t)handle, 0, 0, false};
	intcall<0x21>(r);
}

bool key_ready()
{
	int_regs r = {0x0B00, 0, 0, 0, false};   // AH=0Bh check standard input status: AL=FFh when a key waits
	intcall<0x21>(r);
	return (uint8_t)r.ax != 0;
}

uint8_t read_key()
{
	int_regs r = {0x0800, 0, 0, 0, false};   // AH=08h character input from standard input, no echo
	intcall<0x21>(r);
	return (uint8_t)r.ax;
}
