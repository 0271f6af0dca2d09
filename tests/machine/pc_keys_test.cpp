// The one key ladder: what a press, named as any frontend names it, gives on
// the PC, the values checked against the PC keyboard BIOS's own scan codes.
#include <gtest/gtest.h>

#include <vector>

#include "pc_keys.h"

namespace {

const unsigned shift = PC_SHIFT, ctrl = PC_CTRL, alt = PC_ALT;

struct ladder_case {
	const char *what;
	pc_key_name name;
	uint8_t character;
	unsigned modifiers;
	std::vector<uint8_t> values;
	bool brk, full_screen, takes_text;
};

pc_key_name ext(extended_key key)
{
	return pc_extended_name(key);
}

// clang-format off
const ladder_case ladder_cases[] = {
	// Characters typed, as their code; none where typed text comes apart.
	{"plus", PC_NAME_OTHER, '+', 0, {0x2B}, false, false, false},
	{"shifted letter", PC_NAME_OTHER, 'A', shift, {0x41}, false, false, false},
	{"code page character", PC_NAME_OTHER, 0x82, 0, {0x82}, false, false, false},
	{"text comes apart", PC_NAME_OTHER, 0, 0, {}, false, false, false},
	{"Alt with no letter types nothing", PC_NAME_OTHER, '+', alt, {}, false, false, false},
	// Named keys.
	{"Esc", PC_NAME_ESCAPE, 0, 0, {0x1B}, false, false, false},
	{"Ctrl+Esc", PC_NAME_ESCAPE, 0, ctrl, {0x1B}, false, false, false},
	{"Enter", PC_NAME_ENTER, 0, 0, {0x0D}, false, false, false},
	{"Ctrl+Enter", PC_NAME_ENTER, 0, ctrl, {0x0D}, false, false, false},
	{"Backspace", PC_NAME_BACKSPACE, 0, 0, {0x08}, false, false, false},
	{"Tab", PC_NAME_TAB, 0, 0, {0x09}, false, false, false},
	{"Shift+Tab", PC_NAME_TAB, 0, shift, {0x00, 0x0F}, false, false, false},
	{"Pause alone", PC_NAME_BREAK, 0, 0, {}, false, false, false},
	// Extended keys: 0, then the scan code, with modifiers or without.
	{"Up", ext(PC_KEY_UP), 0, 0, {0x00, 0x48}, false, false, false},
	{"Down", ext(PC_KEY_DOWN), 0, 0, {0x00, 0x50}, false, false, false},
	{"Left", ext(PC_KEY_LEFT), 0, 0, {0x00, 0x4B}, false, false, false},
	{"Right", ext(PC_KEY_RIGHT), 0, 0, {0x00, 0x4D}, false, false, false},
	{"Home", ext(PC_KEY_HOME), 0, 0, {0x00, 0x47}, false, false, false},
	{"End", ext(PC_KEY_END), 0, 0, {0x00, 0x4F}, false, false, false},
	{"PgUp", ext(PC_KEY_PAGE_UP), 0, 0, {0x00, 0x49}, false, false, false},
	{"PgDn", ext(PC_KEY_PAGE_DOWN), 0, 0, {0x00, 0x51}, false, false, false},
	{"Ins", ext(PC_KEY_INSERT), 0, 0, {0x00, 0x52}, false, false, false},
	{"Del", ext(PC_KEY_DELETE), 0, 0, {0x00, 0x53}, false, false, false},
	{"F1", ext(PC_KEY_F1), 0, 0, {0x00, 0x3B}, false, false, false},
	{"F10", ext(PC_KEY_F10), 0, 0, {0x00, 0x44}, false, false, false},
	{"F11", ext(PC_KEY_F11), 0, 0, {0x00, 0x85}, false, false, false},
	{"F12", ext(PC_KEY_F12), 0, 0, {0x00, 0x86}, false, false, false},
	{"Ctrl+Up", ext(PC_KEY_UP), 0, ctrl, {0x00, 0x48}, false, false, false},
	// Alt with a letter (either case) or digit: its extended key; the text it types is taken.
	{"Alt+a", PC_NAME_OTHER, 'a', alt, {0x00, 0x1E}, false, false, true},
	{"Alt+X", PC_NAME_OTHER, 'X', alt | shift, {0x00, 0x2D}, false, false, true},
	{"Alt+z", PC_NAME_OTHER, 'z', alt, {0x00, 0x2C}, false, false, true},
	{"Alt+1", PC_NAME_OTHER, '1', alt, {0x00, 0x78}, false, false, true},
	{"Alt+9", PC_NAME_OTHER, '9', alt, {0x00, 0x80}, false, false, true},
	{"Alt+0", PC_NAME_OTHER, '0', alt, {0x00, 0x81}, false, false, true},
	// Ctrl with a letter: its control code; with a digit, or with Alt too, nothing.
	{"Ctrl+a", PC_NAME_OTHER, 'a', ctrl, {0x01}, false, false, true},
	{"Ctrl+D", PC_NAME_OTHER, 'D', ctrl, {0x04}, false, false, true},
	{"Ctrl+z", PC_NAME_OTHER, 'z', ctrl, {0x1A}, false, false, true},
	{"Ctrl+1", PC_NAME_OTHER, '1', ctrl, {}, false, false, false},
	{"Ctrl+plus", PC_NAME_OTHER, '+', ctrl, {}, false, false, false},
	{"Ctrl+Alt+x", PC_NAME_OTHER, 'x', ctrl | alt, {}, false, false, false},
	// A break, ahead of everything else; and the full screen.
	{"Ctrl+c", PC_NAME_OTHER, 'c', ctrl, {}, true, false, false},
	{"Ctrl+C", PC_NAME_OTHER, 'C', ctrl | shift, {}, true, false, false},
	{"Ctrl+Alt+c", PC_NAME_OTHER, 'c', ctrl | alt, {}, true, false, false},
	{"Ctrl+Break", PC_NAME_BREAK, 0, ctrl, {}, true, false, false},
	{"Alt+Enter", PC_NAME_ENTER, 0, alt, {}, false, true, true},
	{"Ctrl+Alt+Enter", PC_NAME_ENTER, 0, ctrl | alt, {}, false, true, true},
};
// clang-format on

TEST(PcKeys, TheLadderGivesWhatTheBiosGives)
{
	for (const ladder_case &c : ladder_cases) {
		SCOPED_TRACE(c.what);
		pc_key key = pc_key_for(c.name, c.character, c.modifiers);
		EXPECT_EQ(std::vector<uint8_t>(key.values, key.values + key.count), c.values);
		EXPECT_EQ(key.brk, c.brk);
		EXPECT_EQ(key.full_screen, c.full_screen);
		EXPECT_EQ(key.takes_text, c.takes_text);
	}
}

}   // namespace
