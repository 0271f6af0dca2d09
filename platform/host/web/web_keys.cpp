#include "web_keys.h"

#include <string.h>
#include <vector>

#include "cp437.h"
#include "pc_keys.h"
#include "utf8.h"
#include "web_page.h"

web_key web_key_press(const char *key, const char *code, bool shift, bool ctrl, bool alt)
{
	struct binding {
		const char *key;
		pc_key_name name;
	};
	static const binding named[] = {
		{"Escape", PC_NAME_ESCAPE}, {"Enter", PC_NAME_ENTER}, {"Backspace", PC_NAME_BACKSPACE},
		{"Tab", PC_NAME_TAB},       {"Pause", PC_NAME_BREAK}, {"Cancel", PC_NAME_BREAK},
	};
	// In the order of extended_key.
	static const char *const extended[PC_EXTENDED_KEYS] = {
		"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown",
		"Insert",  "Delete",    "F1",        "F2",         "F3",   "F4",  "F5",     "F6",
		"F7",      "F8",        "F9",        "F10",        "F11",  "F12",
	};
	pc_key_name name = PC_NAME_OTHER;
	for (const binding &b : named) {
		if (strcmp(b.key, key) == 0)
			name = b.name;
	}
	for (int i = 0; i < PC_EXTENDED_KEYS; i++) {
		if (strcmp(extended[i], key) == 0)
			name = pc_extended_name((extended_key)i);
	}
	uint8_t character = 0;
	if (ctrl || alt) {
		// The letter's place on the keyboard, whatever the layout makes of it with Ctrl or Alt held.
		if (strncmp(code, "Key", 3) == 0 && code[3] && !code[4])
			character = (uint8_t)code[3];
		else if (strncmp(code, "Digit", 5) == 0 && code[5] && !code[6])
			character = (uint8_t)code[5];
	} else {
		// A key that types one character types its code page 437 code; names of other keys are longer.
		uint32_t code_point;
		size_t taken;
		size_t length = strlen(key);
		if (length > 0 && utf8_decode((const uint8_t *)key, length, code_point, taken) == UTF8_CHARACTER &&
		    taken == length) {
			int value = cp437_code(code_point);
			if (value > 0)
				character = (uint8_t)value;
		}
	}
	web_key press;
	static_cast<pc_key &>(press) =
		pc_key_for(name, character, (shift ? PC_SHIFT : 0) | (ctrl ? PC_CTRL : 0) | (alt ? PC_ALT : 0));
	return press;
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
