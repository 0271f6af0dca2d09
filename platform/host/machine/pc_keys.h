// Keys as the PC keyboard BIOS gives them: a character code, or for an
// extended key 0 followed by the key's scan code. The names carry PC_, so
// that they live beside the curses KEY_ macros.
#ifndef QUORLA_HOST_PC_KEYS_H
#define QUORLA_HOST_PC_KEYS_H

#include <stdint.h>

enum extended_key {
	PC_KEY_UP,
	PC_KEY_DOWN,
	PC_KEY_LEFT,
	PC_KEY_RIGHT,
	PC_KEY_HOME,
	PC_KEY_END,
	PC_KEY_PAGE_UP,
	PC_KEY_PAGE_DOWN,
	PC_KEY_INSERT,
	PC_KEY_DELETE,
	PC_KEY_F1,
	PC_KEY_F2,
	PC_KEY_F3,
	PC_KEY_F4,
	PC_KEY_F5,
	PC_KEY_F6,
	PC_KEY_F7,
	PC_KEY_F8,
	PC_KEY_F9,
	PC_KEY_F10,
	PC_KEY_F11,
	PC_KEY_F12,
	PC_EXTENDED_KEYS
};

// Scan code the BIOS gives after the 0 for an extended key.
uint8_t extended_scan_code(extended_key key);

// Scan code of Alt with a letter (either case) or a digit; 0 for any other character.
uint8_t alt_scan_code(char c);

#endif
