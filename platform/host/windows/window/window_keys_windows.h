// What the window's keys mean on the PC: a key press as Windows tells it
// (its scan code with the extended bit, its virtual key and the modifiers
// held) named for the PC's one key ladder, and typed characters as the values
// the PC keyboard BIOS would give. No Win32 here, so that the table is tested alone.
#ifndef QUORLA_HOST_WINDOWS_WINDOW_KEYS_H
#define QUORLA_HOST_WINDOWS_WINDOW_KEYS_H

#include <stddef.h>
#include <stdint.h>

#include "pc_keys.h"

// A key press: the scan code as WM_KEYDOWN's lParam gives it in bits 16 to 24
// (0x100 set for an extended key: the grey arrows are 0x148 to 0x150, the
// keypad's 0x48 to 0x50), its virtual key code and what was held.
struct windows_key_press {
	unsigned scan;
	unsigned virtual_key;
	unsigned modifiers;   // PC_SHIFT, PC_CTRL, PC_ALT
	bool num_lock;
};

// The meaning of one key press; its typed character, if any, comes apart as WM_CHAR.
pc_key windows_key_meaning(const windows_key_press &press);

// The PC key value of a character typed (a code point from WM_CHAR's UTF-16):
// its code page 437 code; 0 for a control character, which the press itself
// gives as a key, and for one the code page lacks.
uint8_t windows_typed_key(uint32_t code_point);

// Puts together the code points of WM_CHAR's UTF-16 units: a high surrogate
// waits in pending for the low one that follows. Returns the code point, or 0
// while it waits or for a unit out of place.
uint32_t windows_char_code_point(uint16_t unit, uint16_t &pending);

#endif
