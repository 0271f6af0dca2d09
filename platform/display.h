// The VGA text display adapter as the reader drives it: the video BIOS mode
// set, display memory as 16-bit text cells, two CRTC registers and the
// vertical-retrace bit of the input status register.
#ifndef QUORLA_PLATFORM_DISPLAY_H
#define QUORLA_PLATFORM_DISPLAY_H

#include <stdint.h>

// Display memory holds this many cells; cells at or past it are never written.
#define DISPLAY_CELLS 16384u

// CRTC register indices the reader uses.
#define CRTC_PRESET_ROW_SCAN 0x08
#define CRTC_CURSOR_START 0x0A

// Sets 80x25 colour text mode 0x03 through the video BIOS (INT 10h, AH=00h).
void set_text_mode();

// Stores the bytes of text before its first CR (0x0D) or tab (0x09) as cells
// from first on, each of attribute and a byte in turn, stopping at the end of
// display memory; looks at no more than count bytes. Returns how many bytes
// came before that CR or tab, count when none did.
uint16_t put_text_run(uint16_t first, const uint8_t *text, uint16_t count, uint8_t attribute);

// Stores value into count cells from first on, stopping at the end of display memory.
void fill_cells(uint16_t first, uint16_t count, uint16_t value);

// Copies count cells from src to dest in ascending order, within display memory.
void move_cells(uint16_t dest, uint16_t src, uint16_t count);

// Writes a CRTC register through ports 0x3D4 (index) and 0x3D5 (data).
void crtc_write(uint8_t index, uint8_t value);

// Reads a CRTC register through ports 0x3D4 (index) and 0x3D5 (data).
uint8_t crtc_read(uint8_t index);

// Returns once no vertical retrace is in progress (port 0x3DA bit 3 reads 0).
void wait_display();

// Returns once a vertical retrace is in progress (port 0x3DA bit 3 reads 1).
void wait_retrace();

#endif
