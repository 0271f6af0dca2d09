/*
 * Keeps the text adapter as plain state: a mode set fills it, port writes select a CRTC register
 * and then store into it, and the hashes condense the cells and two registers into one number.
 */
#include "adapter.h"

#include <string.h>

#define HASHED_CELLS 2080u

void adapter_reset(vga_adapter &vga)
{
	memset(&vga, 0, sizeof vga);
}

void adapter_set_mode(vga_adapter &vga, uint8_t mode)
{
	for (uint16_t &cell : vga.cells)
		cell = 0x0720;
	memset(vga.crtc, 0, sizeof vga.crtc);
	// Mode 0x03: 16 scan lines a row, an underline cursor on lines 13 and 14 at cell 0.
	vga.crtc[0x09] = 0x4F;
	vga.crtc[CRTC_CURSOR_START] = 0x0D;
	vga.crtc[CRTC_CURSOR_END] = 0x0E;
	vga.crtc_index = 0;
	vga.mode = mode;
	vga.mode_set = true;
}

void adapter_out(vga_adapter &vga, uint16_t port, uint8_t value)
{
	// The index is stored unchecked and tested at each data access instead: with 0x19 or above, a
	// write is dropped and a read gives 0xFF.
	if (port == PORT_CRTC_INDEX)
		vga.crtc_index = value;
	else if (port == PORT_CRTC_DATA && vga.crtc_index < CRTC_REGISTERS)
		vga.crtc[vga.crtc_index] = value;
}

uint8_t adapter_in(const vga_adapter &vga, uint16_t port)
{
	if (port == PORT_CRTC_DATA && vga.crtc_index < CRTC_REGISTERS)
		return vga.crtc[vga.crtc_index];
	return 0xFF;
}

uint16_t adapter_cursor_cell(const vga_adapter &vga)
{
	// Registers 0x01 and 0x40 give cell 0x0140, which is 320.
	return (uint16_t)(vga.crtc[CRTC_CURSOR_HIGH] << 8 | vga.crtc[CRTC_CURSOR_LOW]);
}

static uint64_t fnv1a_byte(uint64_t hash, uint8_t byte)
{
	return (hash ^ byte) * 0x100000001b3ull;
}

uint64_t adapter_hash_cells(const vga_adapter &vga)
{
	uint64_t hash = 0xcbf29ce484222325ull;
	for (uint16_t i = 0; i < HASHED_CELLS; i++) {
		// Split by value, so the hash is the same whatever the host's byte order.
		hash = fnv1a_byte(hash, (uint8_t)vga.cells[i]);
		hash = fnv1a_byte(hash, (uint8_t)(vga.cells[i] >> 8));
	}
	return hash;
}

uint64_t adapter_hash_registers(const vga_adapter &vga, uint64_t cells_hash)
{
	// Carries on from cells_hash, so the result equals a single pass over cells and then
	// registers.
	uint64_t hash = fnv1a_byte(cells_hash, vga.crtc[CRTC_PRESET_ROW_SCAN]);
	return fnv1a_byte(hash, vga.crtc[CRTC_CURSOR_START]);
}

uint64_t adapter_hash(const vga_adapter &vga)
{
	return adapter_hash_registers(vga, adapter_hash_cells(vga));
}
