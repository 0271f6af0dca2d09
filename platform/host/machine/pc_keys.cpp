/*
 * Maps a key press to at most two PC key values, or to a break or full-screen flag. pc_key_for
 * tests the modifier combinations first, then the named keys, then the plain character, and the
 * first match returns. The scan code tables are indexed by extended_key and by letter, so their
 * order must follow the enum and the alphabet.
 */
#include "pc_keys.h"

static const uint8_t extended_scan_codes[PC_EXTENDED_KEYS] = {
	0x48, 0x50, 0x4B, 0x4D,                                                   // arrows
	0x47, 0x4F, 0x49, 0x51, 0x52, 0x53,                                       // Home End PgUp PgDn Ins Del
	0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86,   // F1 to F12
};

// Scan codes of the letter keys, a to z, by their places on the keyboard.
static const uint8_t letter_scan_codes[26] = {
	0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
	0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

uint8_t extended_scan_code(extended_key key)
{
	return key < PC_EXTENDED_KEYS ? extended_scan_codes[key] : 0;
}

uint8_t alt_scan_code(char c)
{
	if (c >= 'a' && c <= 'z')
		return letter_scan_codes[c - 'a'];
	if (c >= 'A' && c <= 'Z')
		return letter_scan_codes[c - 'A'];
	// Alt-1 to Alt-9 are 0x78 to 0x80, Alt-0 is 0x81.
	if (c >= '1' && c <= '9')
		return (uint8_t)(0x78 + (c - '1'));
	if (c == '0')
		return 0x81;
	return 0;
}

static pc_key character_key(uint8_t value, bool takes_text = false)
{
	pc_key key = {};
	key.values[0] = value;
	key.count = 1;
	key.takes_text = takes_text;
	return key;
}

static pc_key extended_key_of(uint8_t scan_code, bool takes_text = false)
{
	pc_key key = {};
	// values[0] stays 0 from the initializer, which marks the key as extended.
	key.values[1] = scan_code;
	key.count = 2;
	key.takes_text = takes_text;
	return key;
}

pc_key pc_key_for(pc_key_name name, uint8_t character, unsigned modifiers)
{
	bool ctrl = modifiers & PC_CTRL, alt = modifiers & PC_ALT;
	pc_key none = {};
	char letter = 0;
	// Only Ctrl or Alt folds case, so 'C' and 'c' act alike; otherwise letter stays 0 and
	// character keeps its case.
	if (ctrl || alt) {
		if (character >= 'A' && character <= 'Z')
			letter = (char)(character - 'A' + 'a');
		else if ((character >= 'a' && character <= 'z') || (character >= '0' && character <= '9'))
			letter = (char)character;
	}

	if (ctrl && (letter == 'c' || name == PC_NAME_BREAK)) {
		none.brk = true;
		return none;
	}
	if (alt && name == PC_NAME_ENTER) {
		none.full_screen = true;
		none.takes_text = true;
		return none;
	}
	// With Ctrl and Alt both held, neither this test nor the next matches, so a letter other than
	// c ends with count 0.
	if (alt && !ctrl && letter)
		return extended_key_of(alt_scan_code(letter), true);
	// 'a' gives 1 and 'z' gives 26; a digit with Ctrl has no code here.
	if (ctrl && !alt && letter >= 'a' && letter <= 'z')
		return character_key((uint8_t)(letter - 'a' + 1), true);
	switch (name) {
	case PC_NAME_ESCAPE:
		return character_key(0x1B);
	case PC_NAME_ENTER:
		return character_key(0x0D);
	case PC_NAME_BACKSPACE:
		return character_key(0x08);
	case PC_NAME_TAB:
		return modifiers & PC_SHIFT ? extended_key_of(PC_SHIFT_TAB_SCAN_CODE) : character_key(0x09);
	case PC_NAME_OTHER:
	case PC_NAME_BREAK:
		break;
	default:
		// PC_NAME_EXTENDED + 4 is index 4, PC_KEY_HOME, whose scan code is 0x47.
		if (name >= PC_NAME_EXTENDED && name <= PC_NAME_LAST)
			return extended_key_of(extended_scan_code((extended_key)(name - PC_NAME_EXTENDED)));
		return none;
	}
	if (!ctrl && !alt && character)
		return character_key(character);
	return none;
}
