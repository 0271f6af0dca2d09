// The window's keys as the PC keyboard BIOS gives them.
#include <gtest/gtest.h>

#include <vector>

#include "window_keys.h"

namespace {

// Checks what SDL key presses and typed text become as PC key bytes. Each row of the press table
// goes through window_key_press, and the bytes and the three flags that come back are compared
// with the row. Text takes the other path, as UTF-8 through window_text_keys into a caller's
// buffer. The paths complement each other: a plain letter gives no bytes as a press.
struct press_case {
	const char *name;
	SDL_Keycode sym;
	SDL_Scancode scancode;
	uint16_t mod;
	std::vector<uint8_t> values;
	bool brk, full_screen, takes_text;
};

// Keys with no character of their own give two bytes, a zero and then a code, so Up is 0x00 0x48.
// Ctrl with a letter gives the letter's place in the alphabet: D, the fourth, gives 0x04.
const press_case press_cases[] = {
	{"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, {0x1B}, false, false, false},
	{"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, {0x0D}, false, false, false},
	{"KeypadEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, {0x0D}, false, false, false},
	{"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, {0x08}, false, false, false},
	{"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, {0x09}, false, false, false},
	{"ShiftTab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, {0x00, 0x0F}, false, false, false},
	{"Up", SDLK_UP, SDL_SCANCODE_UP, 0, {0x00, 0x48}, false, false, false},
	{"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, {0x00, 0x51}, false, false, false},
	{"F1", SDLK_F1, SDL_SCANCODE_F1, 0, {0x00, 0x3B}, false, false, false},
	{"F12", SDLK_F12, SDL_SCANCODE_F12, 0, {0x00, 0x86}, false, false, false},
	{"KeypadHomeWithoutNumLock", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, {0x00, 0x47}, false, false, false},
	{"KeypadSevenWithNumLockIsText", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, {}, false, false, false},
	{"PlainLetterIsText", SDLK_a, SDL_SCANCODE_A, 0, {}, false, false, false},
	{"AltLetter", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, {0x00, 0x2D}, false, false, true},
	{"AltDigit", SDLK_0, SDL_SCANCODE_0, KMOD_RALT, {0x00, 0x81}, false, false, true},
	{"CtrlLetter", SDLK_d, SDL_SCANCODE_D, KMOD_LCTRL, {0x04}, false, false, true},
	{"CtrlC", SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, {}, true, false, false},
	{"CtrlBreak", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, {}, true, false, false},
	{"AltEnter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, {}, false, true, true},
};

TEST(WindowKeys, PressesGiveThePcValues)
{
	for (const press_case &c : press_cases) {
		SCOPED_TRACE(c.name);
		SDL_Keysym sym = {};
		sym.sym = c.sym;
		sym.scancode = c.scancode;
		sym.mod = c.mod;
		pc_key key = window_key_press(sym);
		// Only the first count values belong to the key; a count of 0 makes an empty vector, which
		// matches a row's {}.
		EXPECT_EQ(std::vector<uint8_t>(key.values, key.values + key.count), c.values);
		EXPECT_EQ(key.brk, c.brk);
		EXPECT_EQ(key.full_screen, c.full_screen);
		EXPECT_EQ(key.takes_text, c.takes_text);
	}
}

// A character that gives no code is left out without ending the text: the euro sign's three bytes
// vanish and the "!" after them still gives 0x21.
TEST(WindowKeys, TextComesAsCodePage437)
{
	struct text_case {
		const char *text;
		std::vector<uint8_t> values;
	};
	// clang-format off
	const text_case cases[] = {
		{"+- ", {0x2B, 0x2D, 0x20}},
		{"\xc3\xa9\xe2\x96\x91\xcf\x80", {0x82, 0xB0, 0xE3}},   // é ░ π
		{"\xe2\x98\xba", {0x01}},                               // ☺ is code 1
		{"\xe2\x82\xac!", {0x21}},                              // the euro sign has no code
		{"\xffz", {0x7A}},                                      // not UTF-8: dropped
	};
	// clang-format on
	for (const text_case &c : cases) {
		SCOPED_TRACE(c.text);
		uint8_t values[32];
		size_t count = window_text_keys(c.text, values, sizeof values);
		// The buffer starts uninitialised, so the comparison must stop at the returned count.
		EXPECT_EQ(std::vector<uint8_t>(values, values + count), c.values);
	}
}

}
