// What the bytes a terminal sends for its keys mean on the PC keyboard: the
// one place that turns escape sequences, Alt prefixes and UTF-8 into the
// values the keyboard BIOS would give.
#ifndef QUORLA_HOST_TERMINAL_KEYS_H
#define QUORLA_HOST_TERMINAL_KEYS_H

#include <stddef.h>
#include <stdint.h>

// How long an Esc waits for the rest of an escape sequence before it counts as Esc alone.
#define TERMINAL_ESCAPE_MS 50

// What follows the bytes a key took when they began a sequence that did not end in them.
enum terminal_open {
	TERMINAL_CLOSED,   // nothing: the next bytes are keys
	TERMINAL_STRING,   // a control string (ESC _, ESC P, ESC ]): no key until its ESC \\ or BEL
	TERMINAL_CSI,      // a control sequence: no key until its final byte
};

struct terminal_key {
	uint8_t values[2];    // the PC key values, in order: a character, or 0 and a scan code
	uint8_t count;        // 0 when the bytes meant no PC key (an unknown sequence)
	bool brk;             // Ctrl-C: a keyboard break rather than a key
	bool attributes;      // the terminal's answer to a device attributes query (CSI ? ... c)
	terminal_open open;   // a terminal's answer left unfinished when no more bytes came in time
};

// Reads the key at the front of bytes into key and returns how many bytes it
// took. Returns 0 when the bytes may be the start of a longer sequence and
// complete is false; with complete true (no more bytes came in time) every
// non-empty input gives a key, Esc alone included, or, for the unfinished start
// of a terminal's answer, no key and the kind of sequence still open.
size_t terminal_key_decode(const uint8_t *bytes, size_t length, bool complete, terminal_key &key);

#endif
