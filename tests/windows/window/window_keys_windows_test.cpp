// The window's keys, as Windows tells them, as the PC keyboard BIOS gives them.
#include <gtest/gtest.h>

#include <vector>

#include "window_keys_windows.h"

namespace {

struct press_case {
	const char *name;
	unsigned scan, virtual_key, modifiers;
	bool num_lock;
	std::vector<uint8_t> values;
	bool brk, full_screen;
};

const press_case press_cases[] = {
	{"Esc", 0x01, 0x1B, 0, false, {0x1B}, false, false},
	{"Enter", 0x1C, 0x0D, 0, false, {0x0D}, false, false},
	{"KeypadEnter", 0x11C, 0x0D, 0, true, {0x0D}, false, false},
	{"Backspace", 0x0E, 0x08, 0, false, {0x08}, false, false},
	{"ShiftTab", 0x0F, 0x09, PC_SHIFT, false, {0x00, 0x0F}, false, false},
	{"GreyUp", 0x148, 0x26, 0, true, {0x00, 0x48}, false, false},
	{"GreyDelete", 0x153, 0x2E, 0, true, {0x00, 0x53}, false, false},
	{"PageDown", 0x151, 0x22, 0, false, {0x00, 0x51}, false, false},
	{"KeypadHomeWithoutNumLock", 0x47, 0x24, 0, false, {0x00, 0x47}, false, false},
	{"KeypadSevenWithNumLockIsText", 0x47, 0x67, 0, true, {}, false, false},
	{"F1", 0x3B, 0x70, 0, false, {0x00, 0x3B}, false, false},
	{"F10", 0x44, 0x79, 0, false, {0x00, 0x44}, false, false},
	{"F11", 0x57, 0x7A, 0, false, {0x00, 0x85}, false, false},
	{"F12", 0x58, 0x7B, 0, false, {0x00, 0x86}, false, false},
	{"PlainLetterIsText", 0x1E, 'A', 0, false, {}, false, false},
	{"PlusIsText", 0x0D, 0xBB, PC_SHIFT, false, {}, false, false},
	{"AltLetter", 0x2D, 'X', PC_ALT, false, {0x00, 0x2D}, false, false},
	{"AltDigit", 0x0B, '0', PC_ALT, false, {0x00, 0x81}, false, false},
	{"CtrlLetter", 0x20, 'D', PC_CTRL, false, {0x04}, false, false},
	// AltGr is Ctrl and Alt on Windows: what it types comes as WM_CHAR.
	{"AltGrLetterIsText", 0x10, 'Q', PC_CTRL | PC_ALT, false, {}, false, false},
	{"CtrlC", 0x2E, 'C', PC_CTRL, false, {}, true, false},
	{"CtrlBreakIsCancel", 0x146, 0x03, PC_CTRL, false, {}, true, false},
	{"AltEnter", 0x1C, 0x0D, PC_ALT, false, {}, false, true},
};

TEST(WindowsWindowKeys, PressesGiveThePcValues)
{
	for (const press_case &c : press_cases) {
		SCOPED_TRACE(c.name);
		pc_key key = windows_key_meaning({c.scan, c.virtual_key, c.modifiers, c.num_lock});
		EXPECT_EQ(std::vector<uint8_t>(key.values, key.values + key.count), c.values);
		EXPECT_EQ(key.brk, c.brk);
		EXPECT_EQ(key.full_screen, c.full_screen);
	}
}

TEST(WindowsWindowKeys, TypedCharactersComeAsCodePage437)
{
	struct char_case {
		std::vector<uint16_t> units;   // WM_CHAR's, in order
		std::vector<uint8_t> values;
	};
	const char_case cases[] = {
		{{'+', ' ', 'a'}, {0x2B, 0x20, 0x61}},
		{{0x00E9, 0x2591}, {0x82, 0xB0}},
		// Control characters come of presses that gave their keys already.
		{{0x1B, 0x0D, 0x08, 0x09, 0x04, 0x7F}, {}},
		// The euro sign is not in the code page; an emoji's surrogates make one character it lacks.
		{{0x20AC, 0xD83D, 0xDE00, 'x'}, {'x'}},
		// A low surrogate alone, and a high one that a character follows, give nothing of their own.
		{{0xDE00, 0xD83D, 'y'}, {'y'}},
	};
	for (const char_case &c : cases) {
		SCOPED_TRACE(testing::Message() << "first unit " << c.units[0]);
		uint16_t pending = 0;
		std::vector<uint8_t> values;
		for (uint16_t unit : c.units) {
			uint32_t code_point = windows_char_code_point(unit, pending);
			uint8_t value = code_point ? windows_typed_key(code_point) : 0;
			if (value)
				values.push_back(value);
		}
		EXPECT_EQ(values, c.values);
	}
	uint16_t pending = 0;
	EXPECT_EQ(windows_char_code_point(0xD83D, pending), 0u);
	EXPECT_EQ(windows_char_code_point(0xDE00, pending), 0x1F600u);
}

}
