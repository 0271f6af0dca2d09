// SHOWCELL.COM NAME: shows the screen dump in the file NAME on the text
// screen, for the tests: mode 0x03, the dump's cells in display memory, its
// Preset Row Scan, and the text cursor hidden; then waits for a key and
// ends, leaving the screen as it is. Exit status 0 once a key is pressed,
// 1 when the file is not a whole dump, 2 without a name.
//
// It shows what another program is compared against, so it goes to the
// BIOS, DOS and the ports itself rather than through the reader's platform
// operations, whose faults it must not share.
#include "command_tail.h"
#include "int_call.h"
#include "io.h"
#include "screen_dump.h"

#define NAME_SIZE 64

static uint8_t dump[DUMP_SIZE + 1];
static char name[NAME_SIZE];

// Reads the dump from name; false when the file is missing or not DUMP_SIZE bytes long.
static bool read_dump()
{
	int_regs r = {0x3D00, 0, 0, (uint16_t)(uintptr_t)name, false};   // INT 21h AH=3Dh open, read only
	intcall<0x21>(r);
	if (r.carry)
		return false;
	uint16_t handle = r.ax;
	// One byte more than a dump is asked for, so that a longer file shows.
	r = {0x3F00, handle, DUMP_SIZE + 1, (uint16_t)(uintptr_t)dump, false};   // AH=3Fh read CX bytes to DS:DX
	intcall<0x21>(r);
	bool whole = !r.carry && r.ax == DUMP_SIZE;
	r = {0x3E00, handle, 0, 0, false};   // AH=3Eh close handle
	intcall<0x21>(r);
	return whole;
}

static void crtc_set(uint8_t index, uint8_t value)
{
	outb(0x3D4, index);   // CRTC Address Register
	outb(0x3D5, value);   // CRTC Data Register
}

extern "C" int com_main()
{
	if (!next_word(name, NAME_SIZE))
		return 2;
	if (!read_dump())
		return 1;
	int_regs r = {0x0003, 0, 0, 0, false};   // INT 10h AH=00h set video mode, AL=03h 80x25 colour text
	intcall<0x10>(r);
	set_fs(DISPLAY_SEGMENT);
	for (uint16_t cell = 0; cell < DUMP_CELLS; cell++)
		wrfs16(cell * 2, (uint16_t)(dump[cell * 2] | dump[cell * 2 + 1] << 8));
	crtc_set(0x08, dump[DUMP_PRESET_ROW_SCAN]);       // Preset Row Scan
	crtc_set(0x0A, dump[DUMP_CURSOR_START] | 0x20);   // Cursor Start; bit 5 hides the cursor
	// A key at the keyboard itself, whatever standard input is.
	r = {0x0000, 0, 0, 0, false};   // INT 16h AH=00h read keystroke
	intcall<0x16>(r);
	return 0;
}
