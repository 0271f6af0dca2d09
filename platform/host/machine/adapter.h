// The emulated VGA text adapter: display memory, the CRTC register file and
// the video BIOS mode set. Port writes only change this state; frontends draw
// from it.
#ifndef QUORLA_HOST_ADAPTER_H
#define QUORLA_HOST_ADAPTER_H

#include <stdint.h>
#include "display.h"

#define CRTC_REGISTERS 0x19
#define CRTC_CURSOR_END 0x0B
#define CRTC_CURSOR_HIGH 0x0E
#define CRTC_CURSOR_LOW 0x0F

#define PORT_CRTC_INDEX 0x3D4
#define PORT_CRTC_DATA 0x3D5

struct vga_adapter {
	uint16_t cells[DISPLAY_CELLS];
#ifdef ADAPTER_GUARD
	// Checking builds only: every cell a 16-bit cell number and count can reach
	// past display memory, so that a write there lands here, never in the registers.
	uint16_t guard[2 * 65536];
#endif
	uint8_t crtc[CRTC_REGISTERS];
	uint8_t crtc_index;
	uint8_t mode;
	bool mode_set;   // false until the first mode set: the screen is not yet the PC's
};

// Power-on state: no mode set yet, display memory and registers zero.
void adapter_reset(vga_adapter &vga);

// The video BIOS mode set: 0x0720 in every cell, the CRTC back to its mode defaults.
void adapter_set_mode(vga_adapter &vga, uint8_t mode);

// An OUT to the CRTC index or data port; other ports are ignored.
void adapter_out(vga_adapter &vga, uint16_t port, uint8_t value);

// An IN from the CRTC data port; other ports read 0xFF.
uint8_t adapter_in(const vga_adapter &vga, uint16_t port);

// Cell the text cursor stands on, from CRTC registers 0x0E and 0x0F.
uint16_t adapter_cursor_cell(const vga_adapter &vga);

// The frame hash: FNV-1a 64 over cells 0 to 2079 (low byte first), then CRTC registers 0x08 and 0x0A.
uint64_t adapter_hash(const vga_adapter &vga);

// The frame hash in two parts, so that the cells' part can be kept while only registers change.
uint64_t adapter_hash_cells(const vga_adapter &vga);
uint64_t adapter_hash_registers(const vga_adapter &vga, uint64_t cells_hash);

#endif
