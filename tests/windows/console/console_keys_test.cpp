// What the console's key events give the PC: the same key values the window's
// keys give, whether a move comes from the arrows or the keypad, typed
// characters in the code page the PC holds, and Ctrl-C as a break.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "code_page.h"
#include "console_input.h"
#include "console_keys.h"
#include "exit_status.h"
#include "keyboard_break.h"

namespace {

// Builds console key events by hand and checks the bytes they give, first straight from
// console_key_press and then through console_input's queue. The direct tests pass a code page with
// each call, while the queue holds one, set by use_page. Events enter the queue by take and leave
// as bytes through ready and read. A break never shows up as a byte: the direct call reports it in
// brk, the queue through break_take.
KEY_EVENT_RECORD key_event(WORD virtual_key, WCHAR typed, DWORD state = 0, BOOL down = TRUE, WORD repeats = 1)
{
	KEY_EVENT_RECORD event = {};
	event.bKeyDown = down;
	event.wRepeatCount = repeats;
	event.wVirtualKeyCode = virtual_key;
	event.uChar.UnicodeChar = typed;
	event.dwControlKeyState = state;
	return event;
}

std::vector<uint8_t> values(const pc_key &key)
{
	return std::vector<uint8_t>(key.values, key.values + key.count);
}

// Modifiers can outweigh the typed character: Alt-X arrives with 'x' but gives 0 and 0x2D. The
// code page matters too, as 0x0434 gives 0xA4 in 866 and nothing in 437.
TEST(ConsoleKeys, PressesAsThePcGivesThem)
{
	struct key_case {
		const char *what;
		KEY_EVENT_RECORD event;
		std::vector<uint8_t> values;
		// Rows that leave the page out get 437; just the 866 row names its own.
		unsigned page = 437;
	};
	// clang-format off
	const key_case cases[] = {
		{"plus", key_event(VK_OEM_PLUS, '+', SHIFT_PRESSED), {'+'}},
		{"space", key_event(VK_SPACE, ' '), {' '}},
		{"a letter", key_event('Q', 'q'), {'q'}},
		{"Esc", key_event(VK_ESCAPE, 0x1B), {0x1B}},
		{"Enter", key_event(VK_RETURN, '\r'), {0x0D}},
		{"the keypad's Enter", key_event(VK_RETURN, '\r', ENHANCED_KEY), {0x0D}},
		{"Backspace", key_event(VK_BACK, 8), {0x08}},
		{"Tab", key_event(VK_TAB, '\t'), {0x09}},
		{"Shift+Tab", key_event(VK_TAB, '\t', SHIFT_PRESSED), {0, 0x0F}},
		{"Up", key_event(VK_UP, 0, ENHANCED_KEY), {0, 0x48}},
		// Num Lock off, the keypad's 8 is Up, with no enhanced flag.
		{"the keypad's Up", key_event(VK_UP, 0), {0, 0x48}},
		{"the keypad's 8 with Num Lock", key_event(VK_NUMPAD8, '8', NUMLOCK_ON), {'8'}},
		{"Page Down", key_event(VK_NEXT, 0, ENHANCED_KEY), {0, 0x51}},
		{"F1", key_event(VK_F1, 0), {0, 0x3B}},
		{"F12", key_event(VK_F12, 0), {0, 0x86}},
		{"Ctrl-A", key_event('A', 1, LEFT_CTRL_PRESSED), {0x01}},
		{"Alt-X", key_event('X', 'x', LEFT_ALT_PRESSED), {0, 0x2D}},
		{"Alt-1", key_event('1', '1', RIGHT_ALT_PRESSED), {0, 0x78}},
		// AltGr (Ctrl and Alt) types its character.
		{"AltGr's @", key_event('Q', '@', LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED), {'@'}},
		{"a character of code page 437", key_event(0xDE, 0xE4), {0x84}},
		{"the same in code page 866", key_event(0xDE, 0x0434), {0xA4}, 866},
		{"a character the code page lacks", key_event(0xDE, 0x0434), {}},
		{"a release", key_event('Q', 'q', 0, FALSE), {}},
		{"Shift alone", key_event(VK_SHIFT, 0, SHIFT_PRESSED), {}},
		{"a key wine's console cannot name", key_event(0, 0), {}},
	};
	// clang-format on
	for (const key_case &c : cases) {
		SCOPED_TRACE(c.what);
		pc_key key = console_key_press(c.event, *code_page_find(c.page));
		EXPECT_EQ(values(key), c.values);
		// Holds for the rows with no values as well, so a key that gives nothing is kept apart
		// from a break.
		EXPECT_FALSE(key.brk);
	}
}

TEST(ConsoleKeys, CtrlCAndCtrlBreakAreBreaks)
{
	// The Pause row carries no typed character, so a break cannot be told by the character 3
	// alone.
	const KEY_EVENT_RECORD breaks[] = {
		key_event('C', 3, LEFT_CTRL_PRESSED),
		key_event(VK_CANCEL, 3, RIGHT_CTRL_PRESSED | ENHANCED_KEY),
		key_event(VK_PAUSE, 0, LEFT_CTRL_PRESSED),
	};
	for (const KEY_EVENT_RECORD &event : breaks) {
		SCOPED_TRACE(event.wVirtualKeyCode);
		pc_key key = console_key_press(event, *code_page_find(437));
		EXPECT_TRUE(key.brk);
		EXPECT_EQ(key.count, 0);
	}
}

// EventType says which member of the Event union is in use, so the two must be set together.
INPUT_RECORD record(const KEY_EVENT_RECORD &event)
{
	INPUT_RECORD r = {};
	r.EventType = KEY_EVENT;
	r.Event.KeyEvent = event;
	return r;
}

TEST(ConsoleInput, QueuesKeysInOrderWithTheirRepeats)
{
	console_input input;
	// Three repeats in one record give three '+' bytes. The release and the focus event that
	// follow add none, and Down adds two, five in all.
	input.take(record(key_event(VK_OEM_PLUS, '+', SHIFT_PRESSED, TRUE, 3)));
	input.take(record(key_event(VK_OEM_PLUS, '+', SHIFT_PRESSED, FALSE)));
	INPUT_RECORD focus = {};
	focus.EventType = FOCUS_EVENT;
	input.take(focus);
	input.take(record(key_event(VK_DOWN, 0, ENHANCED_KEY)));
	std::string taken;
	uint8_t value;
	// Asking ready before each read ends the loop once the queue has run dry.
	while (input.ready(0) && input.read(0, value))
		taken += (char)value;
	// The length is given because the expected bytes include a zero, where a plain C string would
	// end after "+++".
	EXPECT_EQ(taken, std::string("+++\0\x50", 5));
}

TEST(ConsoleInput, CtrlCAsAKeyAsksForABreakAndEndsTheWait)
{
	console_input input;
	input.take(record(key_event('C', 3, LEFT_CTRL_PRESSED)));
	// The break puts nothing in the queue, so both ready and read give false, and the request is
	// found by break_take alone.
	EXPECT_FALSE(input.ready(0));
	uint8_t value;
	EXPECT_FALSE(input.read(0, value));
	EXPECT_EQ(break_take(), EXIT_BREAK);
}

TEST(ConsoleInput, TypedTextFollowsTheCodePageHeld)
{
	console_input input;
	// The page is set before the key goes in; 437 has no code for this character, so the 0xA4
	// below shows that 866 was used.
	input.use_page(*code_page_find(866));
	input.take(record(key_event(0xDE, 0x0434)));
	uint8_t value = 0;
	// ASSERT ends the test here if no byte is ready, so value is not compared without having been
	// read.
	ASSERT_TRUE(input.ready(0));
	ASSERT_TRUE(input.read(0, value));
	EXPECT_EQ(value, 0xA4);
}

}   // namespace
