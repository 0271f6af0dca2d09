// Keys as the PC keyboard BIOS gives them: a character code, or for an
// extended key 0 followed by the key's scan code.
#ifndef QUORLA_HOST_PC_KEYS_H
#define QUORLA_HOST_PC_KEYS_H

#include <stdint.h>

enum extended_key {
	KEY_UP,
	KEY_DOWN,
	KEY_LEFT,
	KEY_RIGHT,
	KEY_HOME,
	KEY_END,
	KEY_PAGE_UP,
	KEY_PAGE_DOWN,
	KEY_INSERT,
	KEY_DELETE,
	KEY_F1,
	KEY_F2,
	KEY_F3,
	KEY_F4,
	KEY_F5,
	KEY_F6,
	KEY_F7,
	KEY_F8,
	KEY_F9,
	KEY_F10,
	KEY_F11,
	KEY_F12,
	EXTENDED_KEYS
};

// Scan code the BIOS gives after the 0 for an extended key.
uint8_t extended_scan_code(extended_key key);

// Scan code of Alt with a letter (either case) or a digit; 0 for any other character.
uint8_t alt_scan_code(char c);

#endif
