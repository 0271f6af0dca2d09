#include "cp437.h"

#include "code_page.h"

const uint32_t *const cp437_unicode = code_pages[0].unicode;

int cp437_code(uint32_t code_point)
{
	// Code 0 is left out: it draws the same empty cell as the space, whose code is 0x20.
	for (int code = 1; code < 256; code++) {
		if (cp437_unicode[code] == code_point)
			return code;
	}
	return -1;
}
