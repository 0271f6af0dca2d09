// The page's keys: what a browser key press means on the PC, and the two key
// sources of a run, the page's keyboard and a fixed stream of bytes.
#ifndef QUORLA_WEB_KEYS_H
#define QUORLA_WEB_KEYS_H

#include <stddef.h>
#include <stdint.h>

#include "keys.h"

struct web_key {
	uint8_t values[2];   // the PC key values, in order: a character, or 0 and a scan code
	uint8_t count;       // 0 when the press is no PC key
	bool brk;            // Ctrl-C or Ctrl-Break: a keyboard break rather than a key
	bool full_screen;    // Alt+Enter: full screen on or off
};

// The meaning of a press of the key a KeyboardEvent names (its key and code
// fields, in UTF-8), with these modifiers held, as the PC keyboard BIOS gives it.
web_key web_key_press(const char *key, const char *code, bool shift, bool ctrl, bool alt);

// Keys the page queues as they are pressed; a wait for one lets the page run.
key_source *page_keys();

// The bytes given, each one key, all there at once: as redirected standard input gives them.
key_source *byte_keys(const uint8_t *bytes, size_t count);

#endif
