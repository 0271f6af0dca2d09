#include "console_input.h"

#include "console_keys.h"
#include "exit_status.h"
#include "keyboard_break.h"
#include "windows_host.h"

void console_input::take(const INPUT_RECORD &record)
{
	if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && resize_call) {
		resize_call(resize_data);
		return;
	}
	if (record.EventType != KEY_EVENT)
		return;
	const KEY_EVENT_RECORD &event = record.Event.KeyEvent;
	pc_key key = console_key_press(event, page ? *page : *code_page_find(437));
	if (key.brk)
		break_request(EXIT_BREAK);
	// A key held down comes once with the count of its repeats.
	WORD repeats = event.wRepeatCount ? event.wRepeatCount : 1;
	for (WORD i = 0; i < repeats && key.count; i++)
		keys.insert(keys.end(), key.values, key.values + key.count);
}

void console_input::pump()
{
	if (!input)
		return;
	for (;;) {
		// Wine's console in a terminal reads the terminal only when its
		// input is waited for: a wait of no time has it take what was typed.
		WaitForSingleObject(input, 0);
		DWORD waiting = 0;
		if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0)
			return;
		INPUT_RECORD records[32];
		DWORD count = 0;
		if (!ReadConsoleInputW(input, records, sizeof records / sizeof records[0], &count) || count == 0)
			return;
		for (DWORD i = 0; i < count; i++)
			take(records[i]);
	}
}

bool console_input::ready(uint64_t)
{
	pump();
	return !keys.empty();
}

bool console_input::read(uint64_t, uint8_t &value)
{
	for (;;) {
		pump();
		if (break_pending())
			return false;
		if (!keys.empty())
			break;
		if (!input)
			return false;
		// The console's handle is signalled when input comes, the event when a
		// break does; the timeout is for wine's console in a terminal, whose
		// handle is not signalled when the terminal's bytes come.
		HANDLE both[2] = {input, break_wake_event()};
		WaitForMultipleObjects(2, both, FALSE, 50);
	}
	value = keys.front();
	keys.pop_front();
	return true;
}
