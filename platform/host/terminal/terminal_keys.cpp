#include "terminal_keys.h"

#include "cp437.h"
#include "pc_keys.h"
#include "utf8.h"

#define ESC 0x1B

static size_t character(terminal_key &key, uint8_t value, size_t taken)
{
	key.values[0] = value;
	key.count = 1;
	return taken;
}

static size_t extended(terminal_key &key, uint8_t scan_code, size_t taken)
{
	key.values[0] = 0;
	key.values[1] = scan_code;
	key.count = scan_code ? 2 : 0;
	return taken;
}

static size_t nothing(terminal_key &key, size_t taken)
{
	key.count = 0;
	return taken;
}

// The key a final byte names in CSI and SS3 sequences: arrows, Home, End and F1 to F4.
static int final_key(uint8_t final)
{
	switch (final) {
	case 'A':
		return PC_KEY_UP;
	case 'B':
		return PC_KEY_DOWN;
	case 'C':
		return PC_KEY_RIGHT;
	case 'D':
		return PC_KEY_LEFT;
	case 'H':
		return PC_KEY_HOME;
	case 'F':
		return PC_KEY_END;
	case 'P':
		return PC_KEY_F1;
	case 'Q':
		return PC_KEY_F2;
	case 'R':
		return PC_KEY_F3;
	case 'S':
		return PC_KEY_F4;
	}
	return -1;
}

// The key of CSI n ~, as xterm, tmux, the Linux console and rxvt number them.
static int tilde_key(unsigned n)
{
	switch (n) {
	case 1:
	case 7:
		return PC_KEY_HOME;
	case 2:
		return PC_KEY_INSERT;
	case 3:
		return PC_KEY_DELETE;
	case 4:
	case 8:
		return PC_KEY_END;
	case 5:
		return PC_KEY_PAGE_UP;
	case 6:
		return PC_KEY_PAGE_DOWN;
	case 11:
	case 12:
	case 13:
	case 14:
	case 15:
		return PC_KEY_F1 + (int)(n - 11);
	case 17:
	case 18:
	case 19:
	case 20:
	case 21:
		return PC_KEY_F6 + (int)(n - 17);
	case 23:
	case 24:
		return PC_KEY_F11 + (int)(n - 23);
	}
	return -1;
}

static size_t named(terminal_key &key, int which, size_t taken)
{
	if (which < 0)
		return nothing(key, taken);
	return extended(key, extended_scan_code((extended_key)which), taken);
}

// ESC [ ...: parameters and intermediates, then one final byte; modifiers are ignored.
static size_t decode_csi(const uint8_t *bytes, size_t length, bool complete, terminal_key &key)
{
	if (length == 2) {
		if (!complete)
			return 0;
		key.open = TERMINAL_CSI;
		return nothing(key, 2);
	}
	// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
	if (bytes[2] == '[') {
		if (length == 3)
			return complete ? nothing(key, 3) : 0;
		uint8_t final = bytes[3];
		return final >= 'A' && final <= 'E' ? named(key, PC_KEY_F1 + (final - 'A'), 4) : nothing(key, 4);
	}
	size_t i = 2;
	while (i < length && bytes[i] >= 0x20 && bytes[i] <= 0x3F)
		i++;
	if (i == length) {
		if (!complete)
			return 0;
		// The start of an answer whose rest is late, or ESC [ typed: what follows is no key.
		key.open = TERMINAL_CSI;
		return nothing(key, length);
	}
	uint8_t final = bytes[i];
	if (final < 0x40 || final > 0x7E)
		return nothing(key, i);   // broken off by a control byte, which starts the next key
	// Private sequences (mouse, replies) start with one of < = > ?.
	if (bytes[2] >= 0x3C && bytes[2] <= 0x3F) {
		key.attributes = bytes[2] == '?' && final == 'c';
		return nothing(key, i + 1);
	}
	unsigned first = 0;
	for (size_t j = 2; j < i && bytes[j] >= '0' && bytes[j] <= '9'; j++)
		first = first < 1000 ? first * 10 + (bytes[j] - '0') : first;
	if (final == '~')
		return named(key, tilde_key(first), i + 1);
	return named(key, final_key(final), i + 1);
}

// ESC O x: the keys of application cursor mode and F1 to F4; ESC O alone is Alt-O.
static size_t decode_ss3(const uint8_t *bytes, size_t length, bool complete, terminal_key &key)
{
	size_t i = 2;
	while (i < length && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'))
		i++;
	if (i == length) {
		if (!complete)
			return 0;
		return i == 2 ? extended(key, alt_scan_code('O'), 2) : nothing(key, i);
	}
	return named(key, final_key(bytes[i]), i + 1);
}

static size_t decode_escape(const uint8_t *bytes, size_t length, bool complete, terminal_key &key)
{
	if (length == 1)
		return complete ? character(key, ESC, 1) : 0;
	uint8_t next = bytes[1];
	if (next == '[')
		return decode_csi(bytes, length, complete, key);
	if (next == 'O')
		return decode_ss3(bytes, length, complete, key);
	// ESC _, ESC P and ESC ] open a string that runs to ESC \ (or BEL): a
	// terminal's answer, such as one to a graphics query that came after the
	// wait for it ended. It is no key, however it is cut.
	if (next == '_' || next == 'P' || next == ']') {
		for (size_t i = 2; i < length; i++) {
			if (bytes[i] == 0x07)
				return nothing(key, i + 1);
			if (bytes[i] == ESC && i + 1 < length && bytes[i + 1] == '\\')
				return nothing(key, i + 2);
		}
		if (!complete)
			return 0;
		key.open = TERMINAL_STRING;
		// An ESC last may be the first half of the terminator: the string reader sees it again.
		return nothing(key, bytes[length - 1] == ESC && length > 2 ? length - 1 : length);
	}
	// Terminals send Alt with a key as ESC before it.
	if (uint8_t scan_code = alt_scan_code((char)next))
		return extended(key, scan_code, 2);
	// Anything else after ESC was typed on its own: Esc now, the rest as the next keys.
	return character(key, ESC, 1);
}

// A UTF-8 character as the code page 437 code that draws it; bytes that are
// not UTF-8 come as themselves, as from a terminal in an 8-bit code page.
static size_t decode_utf8(const uint8_t *bytes, size_t length, bool complete, terminal_key &key)
{
	uint32_t code_point;
	size_t taken;
	switch (utf8_decode(bytes, length, code_point, taken)) {
	case UTF8_CHARACTER: {
		int code = cp437_code(code_point);
		return code < 0 ? nothing(key, taken) : character(key, (uint8_t)code, taken);
	}
	case UTF8_INCOMPLETE:
		return complete ? character(key, bytes[0], 1) : 0;
	case UTF8_INVALID:
		break;
	}
	return character(key, bytes[0], 1);
}

size_t terminal_key_decode(const uint8_t *bytes, size_t length, bool complete, terminal_key &key)
{
	key = terminal_key{};
	if (length == 0)
		return 0;
	uint8_t first = bytes[0];
	if (first == ESC)
		return decode_escape(bytes, length, complete, key);
	if (first == 0x03) {
		key.brk = true;
		return 1;
	}
	// Ctrl-@ (Ctrl-Space): the BIOS gives 0 and scan code 3.
	if (first == 0x00)
		return extended(key, 0x03, 1);
	// Backspace sends DEL on most terminals; the PC's Backspace is 0x08.
	if (first == 0x7F)
		return character(key, 0x08, 1);
	if (first < 0x80)
		return character(key, first, 1);
	return decode_utf8(bytes, length, complete, key);
}
