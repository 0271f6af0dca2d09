// What the window's keys mean on the PC: the one map from an SDL key event or
// typed text to the values the PC keyboard BIOS would give.
#ifndef QUORLA_HOST_WINDOW_KEYS_H
#define QUORLA_HOST_WINDOW_KEYS_H

#include <SDL.h>
#include <stddef.h>
#include <stdint.h>

struct window_key {
	uint8_t values[2];   // the PC key values, in order: a character, or 0 and a scan code
	uint8_t count;       // 0 when the press is no PC key of its own (a plain letter comes as text)
	bool brk;            // Ctrl-C or Ctrl-Break: a keyboard break rather than a key
	bool full_screen;    // Alt+Enter: full screen on or off
	bool drop_text;      // the text this press also types is not a key: it was taken here
};

// The meaning of one key press.
window_key window_key_press(const SDL_Keysym &key);

// The PC key values of typed UTF-8 text: each character as its code page 437
// code; characters the code page lacks, and bytes that are not UTF-8, give none.
// At most size values go into values; returns how many.
size_t window_text_keys(const char *text, uint8_t *values, size_t size);

#endif
