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
		bool keypad;   // a keypad key, which moves only while Num Lock is off
	};
	static const binding bindings[] = {
		{SDLK_ESCAPE, PC_NAME_ESCAPE, false},
		{SDLK_RETURN, PC_NAME_ENTER, false},
		{SDLK_KP_ENTER, PC_NAME_ENTER, false},
		{SDLK_BACKSPACE, PC_NAME_BACKSPACE, false},
		{SDLK_TAB, PC_NAME_TAB, false},
		{SDLK_PAUSE, PC_NAME_BREAK, false},
		{SDLK_UP, pc_extended_name(PC_KEY_UP), false},
		{SDLK_DOWN, pc_extended_name(PC_KEY_DOWN), false},
		{SDLK_LEFT, pc_extended_name(PC_KEY_LEFT), false},
		{SDLK_RIGHT, pc_extended_name(PC_KEY_RIGHT), false},
		{SDLK_HOME, pc_extended_name(PC_KEY_HOME), false},
		{SDLK_END, pc_extended_name(PC_KEY_END), false},
		{SDLK_PAGEUP, pc_extended_name(PC_KEY_PAGE_UP), false},
		{SDLK_PAGEDOWN, pc_extended_name(PC_KEY_PAGE_DOWN), false},
		{SDLK_INSERT, pc_extended_name(PC_KEY_INSERT), false},
		{SDLK_DELETE, pc_extended_name(PC_KEY_DELETE), false},
		{SDLK_F1, pc_extended_name(PC_KEY_F1), false},
		{SDLK_F2, pc_extended_name(PC_KEY_F2), false},
		{SDLK_F3, pc_extended_name(PC_KEY_F3), false},
		{SDLK_F4, pc_extended_name(PC_KEY_F4), false},
		{SDLK_F5, pc_extended_name(PC_KEY_F5), false},
		{SDLK_F6, pc_extended_name(PC_KEY_F6), false},
		{SDLK_F7, pc_extended_name(PC_KEY_F7), false},
		{SDLK_F8, pc_extended_name(PC_KEY_F8), false},
		{SDLK_F9, pc_extended_name(PC_KEY_F9), false},
		{SDLK_F10, pc_extended_name(PC_KEY_F10), false},
		{SDLK_F11, pc_extended_name(PC_KEY_F11), false},
		{SDLK_F12, pc_extended_name(PC_KEY_F12), false},
		{SDLK_KP_8, pc_extended_name(PC_KEY_UP), true},
		{SDLK_KP_2, pc_extended_name(PC_KEY_DOWN), true},
		{SDLK_KP_4, pc_extended_name(PC_KEY_LEFT), true},
		{SDLK_KP_6, pc_extended_name(PC_KEY_RIGHT), true},
		{SDLK_KP_7, pc_extended_name(PC_KEY_HOME), true},
		{SDLK_KP_1, pc_extended_name(PC_KEY_END), true},
		{SDLK_KP_9, pc_extended_name(PC_KEY_PAGE_UP), true},
		{SDLK_KP_3, pc_extended_name(PC_KEY_PAGE_DOWN), true},
		{SDLK_KP_0, pc_extended_name(PC_KEY_INSERT), true},
		{SDLK_KP_PERIOD, pc_extended_name(PC_KEY_DELETE), true},
	};
	pc_key_name name = PC_NAME_OTHER;
	// Some keyboards give Ctrl-Break as a scan code with no key code of its own.
	if (key.scancode == SDL_SCANCODE_PAUSE)
		name = PC_NAME_BREAK;
	for (const binding &b : bindings) {
		if (b.sym == key.sym && !(b.keypad && (key.mod & KMOD_NUM)))
			name = b.name;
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
