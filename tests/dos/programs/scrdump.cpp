// SCRDUMP.COM NAME: writes the text screen's state to the file NAME as a
// screen dump, for the tests. Exit status 0 when the file is written, 1 when
// it is not, 2 without a name.
#include "display.h"

#include "command_tail.h"
#include "int_call.h"
#include "io.h"
#include "screen_dump.h"

#define NAME_SIZE 64

static uint8_t dump[DUMP_SIZE];
static char name[NAME_SIZE];

static uint8_t video_mode()
{
	int_regs r = {0x0F00, 0, 0, 0, false};   // INT 10h AH=0Fh get video mode: AL the mode
	intcall<0x10>(r);
	return (uint8_t)r.ax;
}

// Creates name and writes the dump to it; true when every byte is written.
static bool write_dump()
{
	int_regs r = {0x3C00, 0, 0, (uint16_t)(uintptr_t)name, false};   // INT 21h AH=3Ch create file, CX=0 attributes
	intcall<0x21>(r);
	if (r.carry)
		return false;
	uint16_t handle = r.ax;
	r = {0x4000, handle, DUMP_SIZE, (uint16_t)(uintptr_t)dump, false};   // INT 21h AH=40h write CX bytes from DS:DX
	intcall<0x21>(r);
	bool written = !r.carry && r.ax == DUMP_SIZE;
	r = {0x3E00, handle, 0, 0, false};   // INT 21h AH=3Eh close handle
	intcall<0x21>(r);
	return written && !r.carry;
}

extern "C" int com_main()
{
	if (!next_word(name, NAME_SIZE))
		return 2;
	set_fs(DISPLAY_SEGMENT);
	for (uint16_t cell = 0; cell < DUMP_CELLS; cell++) {
		uint16_t value = rdfs16(cell * 2);
		dump[cell * 2] = (uint8_t)value;
		dump[cell * 2 + 1] = (uint8_t)(value >> 8);
	}
	dump[DUMP_PRESET_ROW_SCAN] = crtc_read(CRTC_PRESET_ROW_SCAN);
	dump[DUMP_CURSOR_START] = crtc_read(CRTC_CURSOR_START);
	dump[DUMP_MODE] = video_mode();
	return write_dump() ? 0 : 1;
}
