#include "window_keys_windows.h"

#include "cp437.h"

// Win32's virtual key codes, which the table needs and windows.h need not give it.
enum : unsigned {
	VIRTUAL_CANCEL = 0x03,
	VIRTUAL_PAUSE = 0x13,
};

pc_key windows_key_meaning(const windows_key_press &press)
{
	struct binding {
		unsigned scan;
		pc_key_name name;
	};
	static const binding named[] = {
		{0x01, PC_NAME_ESCAPE},    {0x1C, PC_NAME_ENTER}, {0x11C, PC_NAME_ENTER},
		{0x0E, PC_NAME_BACKSPACE}, {0x0F, PC_NAME_TAB},
	};
	// The function keys, in the order of extended_key from F1 on.
	static const unsigned function_scans[PC_KEY_F12 - PC_KEY_F1 + 1] = {
		0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,
	};
	pc_key_name name = PC_NAME_OTHER;
	for (const binding &b : named) {
		if (b.scan == press.scan)
			name = b.name;
	}
	// Pause, and Ctrl+Pause, which Windows names Cancel, whatever scan code they come with.
	if (press.virtual_key == VIRTUAL_PAUSE || press.virtual_key == VIRTUAL_CANCEL)
		name = PC_NAME_BREAK;
	// The moving keys' scan codes are the PC's own: the grey ones extended, the
	// keypad's not, and those move only while Num Lock is off.
	unsigned code = press.scan & 0xFF;
	bool extended = press.scan & 0x100;
	for (int i = PC_KEY_UP; i <= PC_KEY_DELETE; i++) {
		if (code == extended_scan_code((extended_key)i) && (extended || !press.num_lock))
			name = pc_extended_name((extended_key)i);
	}
	for (int i = PC_KEY_F1; i <= PC_KEY_F12; i++) {
		if (press.scan == function_scans[i - PC_KEY_F1])
			name = pc_extended_name((extended_key)i);
	}
	// A letter or digit counts with Ctrl or Alt by the virtual key the layout
	// gives it (its capital or digit); typed characters come as WM_CHAR.
	unsigned vk = press.virtual_key;
	bool letter_or_digit = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
	uint8_t character = (press.modifiers & (PC_CTRL | PC_ALT)) && letter_or_digit ? (uint8_t)vk : 0;
	return pc_key_for(name, character, press.modifiers);
}

uint8_t windows_typed_key(uint32_t code_point)
{
	if (code_point < 0x20 || code_point == 0x7F)
		return 0;
	int code = cp437_code(code_point);
	return code > 0 ? (uint8_t)code : 0;
}

uint32_t windows_char_code_point(uint16_t unit, uint16_t &pending)
{
	if (unit >= 0xD800 && unit < 0xDC00) {
		pending = unit;
		return 0;
	}
	if (unit >= 0xDC00 && unit < 0xE000) {
		uint16_t high = pending;
		pending = 0;
		if (!high)
			return 0;
		return 0x10000 + (((uint32_t)high - 0xD800) << 10) + (unit - 0xDC00);
	}
	pending = 0;
	return unit;
}
