#include "console_keys.h"

namespace {

struct binding {
	WORD virtual_key;
	pc_key_name name;
};

// In the order of extended_key; Num Lock off, the keypad's keys come as these too.
const WORD extended_keys[PC_EXTENDED_KEYS] = {
	VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_INSERT, VK_DELETE, VK_F1,
	VK_F2, VK_F3,   VK_F4,   VK_F5,    VK_F6,   VK_F7,  VK_F8,    VK_F9,   VK_F10,    VK_F11,    VK_F12,
};

const binding named_keys[] = {
	{VK_ESCAPE, PC_NAME_ESCAPE}, {VK_RETURN, PC_NAME_ENTER}, {VK_BACK, PC_NAME_BACKSPACE},
	{VK_TAB, PC_NAME_TAB},       {VK_PAUSE, PC_NAME_BREAK},  {VK_CANCEL, PC_NAME_BREAK},
};

pc_key_name key_name(WORD virtual_key)
{
	for (const binding &b : named_keys) {
		if (b.virtual_key == virtual_key)
			return b.name;
	}
	for (int i = 0; i < PC_EXTENDED_KEYS; i++) {
		if (extended_keys[i] == virtual_key)
			return pc_extended_name((extended_key)i);
	}
	return PC_NAME_OTHER;
}

}

pc_key console_key_press(const KEY_EVENT_RECORD &event, const code_page &page)
{
	if (!event.bKeyDown)
		return {};
	DWORD state = event.dwControlKeyState;
	unsigned modifiers = (state & SHIFT_PRESSED ? PC_SHIFT : 0) |
			     (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED) ? PC_CTRL : 0) |
			     (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED) ? PC_ALT : 0);
	WCHAR typed = event.uChar.UnicodeChar;
	// AltGr is Ctrl and Alt at once: what it types is a character like any other.
	if ((modifiers & PC_CTRL) && (modifiers & PC_ALT) && typed >= 0x20)
		modifiers &= ~(PC_CTRL | PC_ALT);
	WORD key = event.wVirtualKeyCode;
	uint8_t character = 0;
	if (modifiers & (PC_CTRL | PC_ALT)) {
		// With Ctrl or Alt a letter or digit counts by the key it is on.
		if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
			character = (uint8_t)key;
	} else if (typed >= 0x20 && typed != 0x7F) {
		int code = code_page_code(page, typed);
		if (code <= 0)
			return {};
		character = (uint8_t)code;
	}
	return pc_key_for(key_name(key), character, modifiers);
}
