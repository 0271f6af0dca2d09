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

// Scan code the BIOS gives after the 0 for Shift+Tab.
#define PC_SHIFT_TAB_SCAN_CODE 0x0F

// A frontend's key press (any type with the PC key values in values[2] and
// their number in count, all else zero) that gives one character.
template <typename press>
press pc_character_press(uint8_t value)
{
	press key = {};
	key.values[0] = value;
	key.count = 1;
	return key;
}

// A frontend's key press that gives an extended key: 0, then its scan code.
template <typename press>
press pc_extended_press(uint8_t scan_code)
{
	press key = {};
	key.values[1] = scan_code;
	key.count = 2;
	return key;
}

#endif
