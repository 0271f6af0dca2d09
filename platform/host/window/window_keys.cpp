#include "window_keys.h"

#include <string.h>

#include "cp437.h"
#include "pc_keys.h"
#include "utf8.h"

static window_key character(uint8_t value)
{
	return pc_character_press<window_key>(value);
}

static window_key extended(uint8_t scan_code)
{
	return pc_extended_press<window_key>(scan_code);
}

window_key window_key_press(const SDL_Keysym &key)
{
	struct extended_binding {
		SDL_Keycode sym;
		extended_key key;
		bool keypad;   // a keypad key, which moves only while Num Lock is off
	};
	static const extended_binding bindings[] = {
		{SDLK_UP, PC_KEY_UP, false},          {SDLK_DOWN, PC_KEY_DOWN, false},
		{SDLK_LEFT, PC_KEY_LEFT, false},      {SDLK_RIGHT, PC_KEY_RIGHT, false},
		{SDLK_HOME, PC_KEY_HOME, false},      {SDLK_END, PC_KEY_END, false},
		{SDLK_PAGEUP, PC_KEY_PAGE_UP, false}, {SDLK_PAGEDOWN, PC_KEY_PAGE_DOWN, false},
		{SDLK_INSERT, PC_KEY_INSERT, false},  {SDLK_DELETE, PC_KEY_DELETE, false},
		{SDLK_F1, PC_KEY_F1, false},          {SDLK_F2, PC_KEY_F2, false},
		{SDLK_F3, PC_KEY_F3, false},          {SDLK_F4, PC_KEY_F4, false},
		{SDLK_F5, PC_KEY_F5, false},          {SDLK_F6, PC_KEY_F6, false},
		{SDLK_F7, PC_KEY_F7, false},          {SDLK_F8, PC_KEY_F8, false},
		{SDLK_F9, PC_KEY_F9, false},          {SDLK_F10, PC_KEY_F10, false},
		{SDLK_F11, PC_KEY_F11, false},        {SDLK_F12, PC_KEY_F12, false},
		{SDLK_KP_8, PC_KEY_UP, true},         {SDLK_KP_2, PC_KEY_DOWN, true},
		{SDLK_KP_4, PC_KEY_LEFT, true},       {SDLK_KP_6, PC_KEY_RIGHT, true},
		{SDLK_KP_7, PC_KEY_HOME, true},       {SDLK_KP_1, PC_KEY_END, true},
		{SDLK_KP_9, PC_KEY_PAGE_UP, true},    {SDLK_KP_3, PC_KEY_PAGE_DOWN, true},
		{SDLK_KP_0, PC_KEY_INSERT, true},     {SDLK_KP_PERIOD, PC_KEY_DELETE, true},
	};
	bool ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT;
	SDL_Keycode sym = key.sym;
	window_key none = {};

	if (ctrl && (sym == SDLK_c || key.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE)) {
		none.brk = true;
		return none;
	}
	if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
		none.full_screen = true;
		none.drop_text = true;
		return none;
	}
	if (alt && !ctrl && ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9))) {
		window_key k = extended(alt_scan_code((char)sym));
		k.drop_text = true;
		return k;
	}
	if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
		window_key k = character((uint8_t)(sym - SDLK_a + 1));
		k.drop_text = true;
		return k;
	}
	switch (sym) {
	case SDLK_ESCAPE:
		return character(0x1B);
	case SDLK_RETURN:
	case SDLK_KP_ENTER:
		return character(0x0D);
	case SDLK_BACKSPACE:
		return character(0x08);
	case SDLK_TAB:
		return key.mod & KMOD_SHIFT ? extended(PC_SHIFT_TAB_SCAN_CODE) : character(0x09);
	}
	for (const extended_binding &binding : bindings) {
		if (binding.sym == sym && !(binding.keypad && (key.mod & KMOD_NUM)))
			return extended(extended_scan_code(binding.key));
	}
	// Characters come as text, typed in whatever layout the desktop has.
	return none;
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
