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

// What a frontend knows of a key press, in terms of no toolkit. The keys
// that mean something of their own, whatever they type; every other key
// counts by the character it stands for.
enum pc_key_name : uint8_t {
	PC_NAME_OTHER,
	PC_NAME_ESCAPE,
	PC_NAME_ENTER,   // either Enter, the main one or the keypad's
	PC_NAME_BACKSPACE,
	PC_NAME_TAB,
	PC_NAME_BREAK,   // Pause (Break) or Cancel: with Ctrl, a keyboard break
	// The extended keys, in the order of extended_key (the keypad's only while they move).
	PC_NAME_EXTENDED,
	PC_NAME_LAST = PC_NAME_EXTENDED + PC_EXTENDED_KEYS - 1
};

// The name of an extended key.
inline pc_key_name pc_extended_name(extended_key key)
{
	return (pc_key_name)(PC_NAME_EXTENDED + key);
}

// Modifiers held with a press, as bits.
constexpr unsigned PC_SHIFT = 1, PC_CTRL = 2, PC_ALT = 4;

// The meaning of one key press on the PC.
struct pc_key {
	uint8_t values[2];   // the PC key values, in order: a character, or 0 and a scan code
	uint8_t count;       // 0 when the press is no PC key of its own
	bool brk;            // Ctrl-C or Ctrl-Break: a keyboard break rather than a key
	bool full_screen;    // Alt+Enter: full screen on or off
	bool takes_text;     // the character the press also types, where that comes apart, is no key
};

// The one ladder every frontend's keys go through, in order: Ctrl with C or
// Break is a break; Alt+Enter the full screen; Alt with a letter or digit its
// extended key; Ctrl with a letter its control code; then Esc, Enter,
// Backspace, Tab (Shift+Tab extended), the extended keys; and last, with
// neither Ctrl nor Alt, the character typed. character is what the key
// stands for as a code of the PC's code page: with Ctrl or Alt held, the
// letter (either case) or digit on it; else the character it types, or 0
// where typed text comes apart from the press (as the window's does).
pc_key pc_key_for(pc_key_name name, uint8_t character, unsigned modifiers);

#endif
