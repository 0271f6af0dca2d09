// Any key event SDL can deliver, and any text it can type, must map to PC
// keys of the right shape, and the text's keys must fit the room given for
// them, the first ones the same however little room there is.
//
// Input: the scan code (4 bytes), the key code (4 bytes), the modifiers
// (2 bytes), the room for text keys (1 byte), then the text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "window_keys.h"

namespace {

uint32_t le32(const uint8_t *p)
{
	return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 11)
		return 0;
	SDL_Keysym press = {};
	press.scancode = (SDL_Scancode)(le32(data) % SDL_NUM_SCANCODES);
	press.sym = (SDL_Keycode)le32(data + 4);
	press.mod = (uint16_t)(data[8] | data[9] << 8);
	pc_key key = window_key_press(press);
	if (key.count > 2)
		abort();
	// Two values are an extended key: 0, then a scan code that is never 0.
	if (key.count == 2 && (key.values[0] != 0 || key.values[1] == 0))
		abort();
	// A break or the full-screen toggle is no key for the reader.
	if ((key.brk || key.full_screen) && key.count != 0)
		abort();

	// SDL's text comes as a C string: it ends at the first NUL.
	std::string text((const char *)data + 11, size - 11);
	text = text.c_str();
	size_t room = data[10];
	std::vector<uint8_t> all(text.size() + 1), some(room);
	size_t all_count = window_text_keys(text.c_str(), all.data(), all.size());
	size_t some_count = window_text_keys(text.c_str(), some.data(), some.size());
	if (all_count > text.size() || some_count > room)
		abort();
	if (some_count != (all_count < room ? all_count : room) ||
	    (some_count > 0 && memcmp(all.data(), some.data(), some_count) != 0))
		abort();
	return 0;
}
