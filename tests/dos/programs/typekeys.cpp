// TYPEKEYS.COM HEX: puts the bytes written in hex in HEX (two digits a byte)
// into the BIOS keyboard buffer, as if typed, for the tests: a program
// started next reads them as keys, and waits at the keyboard once they are
// used up. Exit status 0, 1 when the buffer is full, 2 for no or bad hex.
#include "command_tail.h"
#include "int_call.h"

#define HEX_SIZE 40

static char hex[HEX_SIZE];

// The value of one hex digit, or -1.
static int16_t digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

extern "C" int com_main()
{
	if (!next_word(hex, HEX_SIZE))
		return 2;
	for (uint16_t i = 0; hex[i]; i += 2) {
		int16_t high = digit(hex[i]), low = hex[i + 1] ? digit(hex[i + 1]) : -1;
		if (high < 0 || low < 0)
			return 2;
		// INT 16h AH=05h store keystroke CH scan code, CL character; AL=01h when the buffer is full.
		int_regs r = {0x0500, 0, (uint16_t)(high << 4 | low), 0, false};
		intcall<0x16>(r);
		if ((uint8_t)r.ax != 0)
			return 1;
	}
	return 0;
}
