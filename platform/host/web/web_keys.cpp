#include "web_keys.h"

#include <string.h>
#include <vector>

#include "cp437.h"
#include "pc_keys.h"
#include "utf8.h"
#include "web_page.h"

static web_key character(uint8_t value)
{
	return pc_character_press<web_key>(value);
}

static web_key extended(uint8_t scan_code)
{
	return pc_extended_press<web_key>(scan_code);
}

web_key web_key_press(const char *key, const char *code, bool shift, bool ctrl, bool alt)
{
	struct extended_binding {
		const char *key;
		extended_key value;
	};
	static const extended_binding bindings[] = {
		{"ArrowUp", PC_KEY_UP},     {"ArrowDown", PC_KEY_DOWN},
		{"ArrowLeft", PC_KEY_LEFT}, {"ArrowRight", PC_KEY_RIGHT},
		{"Home", PC_KEY_HOME},      {"End", PC_KEY_END},
		{"PageUp", PC_KEY_PAGE_UP}, {"PageDown", PC_KEY_PAGE_DOWN},
		{"Insert", PC_KEY_INSERT},  {"Delete", PC_KEY_DELETE},
		{"F1", PC_KEY_F1},          {"F2", PC_KEY_F2},
		{"F3", PC_KEY_F3},          {"F4", PC_KEY_F4},
		{"F5", PC_KEY_F5},          {"F6", PC_KEY_F6},
		{"F7", PC_KEY_F7},          {"F8", PC_KEY_F8},
		{"F9", PC_KEY_F9},          {"F10", PC_KEY_F10},
		{"F11", PC_KEY_F11},        {"F12", PC_KEY_F12},
	};
	web_key none = {};
	// The letter's place on the keyboard, whatever the layout makes of it with Ctrl or Alt held.
	char letter = 0;
	if (strncmp(code, "Key", 3) == 0 && code[3] && !code[4])
		letter = (char)(code[3] - 'A' + 'a');
	else if (strncmp(code, "Digit", 5) == 0 && code[5] && !code[6])
		letter = code[5];

	if (ctrl && (letter == 'c' || strcmp(key, "Pause") == 0 || strcmp(key, "Cancel") == 0)) {
		none.brk = true;
		return none;
	}
	if (alt && strcmp(key, "Enter") == 0) {
		none.full_screen = true;
		return none;
	}
	if (alt && !ctrl && letter)
		return extended(alt_scan_code(letter));
	if (ctrl && !alt && letter >= 'a' && letter <= 'z')
		return character((uint8_t)(letter - 'a' + 1));
	if (strcmp(key, "Escape") == 0)
		return character(0x1B);
	if (strcmp(key, "Enter") == 0)
		return character(0x0D);
	if (strcmp(key, "Backspace") == 0)
		return character(0x08);
	if (strcmp(key, "Tab") == 0)
		return shift ? extended(PC_SHIFT_TAB_SCAN_CODE) : character(0x09);
	for (const extended_binding &binding : bindings) {
		if (strcmp(binding.key, key) == 0)
			return extended(extended_scan_code(binding.value));
	}
	// A key that types one character types its code page 437 code; names of other keys are longer.
	uint32_t code_point;
	size_t taken;
	size_t length = strlen(key);
	if (!ctrl && !alt && length > 0 &&
	    utf8_decode((const uint8_t *)key, length, code_point, taken) == UTF8_CHARACTER && taken == length) {
		int value = cp437_code(code_point);
		if (value > 0)
			return character((uint8_t)value);
	}
	return none;
}

namespace {

// The page's keyboard: the page queues each press's values, and a wait lets the page run until one comes.
class page_key_source : public key_source {
public:
	bool ready(uint64_t) override { return page_key_ready(); }

	bool read(uint64_t, uint8_t &value) override
	{
		int key = page_next_key();
		if (key < 0)
			return false;   // a break is asked for, and the machine takes it
		value = (uint8_t)key;
		return true;
	}
};

class byte_key_source : public key_source {
public:
	void set(const uint8_t *bytes, size_t count)
	{
		keys.assign(bytes, bytes + count);
		pos = 0;
	}

	bool ready(uint64_t) override { return pos < keys.size(); }

	bool read(uint64_t, uint8_t &value) override
	{
		// At the end of the bytes no key can ever come.
		if (pos == keys.size())
			return false;
		value = keys[pos++];
		return true;
	}

private:
	std::vector<uint8_t> keys;
	size_t pos = 0;
};

}

key_source *page_keys()
{
	static page_key_source source;
	return &source;
}

key_source *byte_keys(const uint8_t *bytes, size_t count)
{
	static byte_key_source source;
	source.set(bytes, count);
	return &source;
}
