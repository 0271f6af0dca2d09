#include "window_keys.h"

#include <string.h>

#include "cp437.h"
#include "pc_keys.h"
#include "utf8.h"

pc_key window_key_press(const SDL_Keysym &key)
{
	struct binding {
		SDL_Keycode sym;
		pc_key_name name;
	};
	static const binding named[] = {
		{SDLK_ESCAPE, PC_NAME_ESCAPE},       {SDLK_RETURN, PC_NAME_ENTER}, {SDLK_KP_ENTER, PC_NAME_ENTER},
		{SDLK_BACKSPACE, PC_NAME_BACKSPACE}, {SDLK_TAB, PC_NAME_TAB},      {SDLK_PAUSE, PC_NAME_BREAK},
	};
	// In the order of extended_key; the keypad's keys, Up to Del, move only while Num Lock is off.
	static const SDL_Keycode extended[PC_EXTENDED_KEYS] = {
		SDLK_UP,     SDLK_DOWN,   SDLK_LEFT, SDLK_RIGHT, SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN,
		SDLK_INSERT, SDLK_DELETE, SDLK_F1,   SDLK_F2,    SDLK_F3,   SDLK_F4,  SDLK_F5,     SDLK_F6,
		SDLK_F7,     SDLK_F8,     SDLK_F9,   SDLK_F10,   SDLK_F11,  SDLK_F12,
	};
	static const SDL_Keycode keypad[PC_KEY_DELETE + 1] = {
		SDLK_KP_8, SDLK_KP_2, SDLK_KP_4, SDLK_KP_6, SDLK_KP_7,
		SDLK_KP_1, SDLK_KP_9, SDLK_KP_3, SDLK_KP_0, SDLK_KP_PERIOD,
	};
	// Some keyboards give Ctrl-Break as a scan code with no key code of its own.
	pc_key_name name = key.scancode == SDL_SCANCODE_PAUSE ? PC_NAME_BREAK : PC_NAME_OTHER;
	for (const binding &b : named) {
		if (b.sym == key.sym)
			name = b.name;
	}
	for (int i = 0; i < PC_EXTENDED_KEYS; i++) {
		if (extended[i] == key.sym || (i <= PC_KEY_DELETE && keypad[i] == key.sym && !(key.mod & KMOD_NUM)))
			name = pc_extended_name((extended_key)i);
	}
	unsigned modifiers = (key.mod & KMOD_SHIFT ? PC_SHIFT : 0) | (key.mod & KMOD_CTRL ? PC_CTRL : 0) |
			     (key.mod & KMOD_ALT ? PC_ALT : 0);
	// A letter or digit counts with Ctrl or Alt by the key code the layout
	// gives it; typed characters come as text events of their own.
	bool letter_or_digit = (key.sym >= SDLK_a && key.sym <= SDLK_z) || (key.sym >= SDLK_0 && key.sym <= SDLK_9);
	uint8_t character = (modifiers & (PC_CTRL | PC_ALT)) && letter_or_digit ? (uint8_t)key.sym : 0;
	return pc_key_for(name, character, modifiers);
}

size_t window_text_keys(const char *text, uint8_t *values, size_t size)
{
	const uint8_t *p = (const uint8_t *)text;
	size_t left = strlen(text), count = 0;
	while (left > 0 && count < size) {
		uint32_t code_point;
		size_t taken = 1;
		if (utf8_decode(p, left, code_point, taken) == UTF8_CHARACTER) {
			int code = cp437_code(code_point);
			if (code > 0)
				values[count++] = (uint8_t)code;
		} else {
			taken = 1;
		}
		p += taken;
		left -= taken;
	}
	return count;
}
