// Keys from standard input on Windows, each byte one key, as on POSIX: a
// file's bytes are there at once; a pipe is looked into with PeekNamedPipe,
// so that "ready" never waits and a wait for a key can end for a break; a
// console gives the characters of the keys pressed.
#include <windows.h>

#include "keyboard_break.h"
#include "keys.h"
#include "windows_host.h"

namespace {

// How long a wait for a key sleeps between looks into a pipe or a console:
// short beside a frame (14.3 ms), and a break ends it at once.
#define KEY_LOOK_MS 1

class stdin_key_source : public key_source {
public:
	bool ready(uint64_t) override { return pos < length || fill(false); }

	bool read(uint64_t, uint8_t &value) override
	{
		if (pos == length && !fill(true))
			return false;
		value = buffer[pos++];
		return true;
	}

private:
	// Takes what standard input has into the buffer, waiting for some when wait
	// is true (until bytes, the end or a break); false when none came.
	bool fill(bool wait)
	{
		if (!kind_known) {
			kind_known = true;
			input = GetStdHandle(STD_INPUT_HANDLE);
			DWORD mode;
			kind = input == nullptr || input == INVALID_HANDLE_VALUE ? GetFileType(nullptr)
									       : GetFileType(input);
			console = kind == FILE_TYPE_CHAR && GetConsoleMode(input, &mode);
			if (input == nullptr || input == INVALID_HANDLE_VALUE)
				at_end = true;
		}
		while (!at_end) {
			DWORD waiting = 0;
			if (kind == FILE_TYPE_PIPE) {
				if (!PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr)) {
					// ERROR_BROKEN_PIPE: the writer has gone, and all it wrote was read.
					at_end = true;
					return false;
				}
			} else if (console) {
				if (console_keys())
					return true;
			} else {
				// A file or a device: a read gives what there is without waiting for a writer.
				waiting = sizeof buffer;
			}
			if (waiting > 0) {
				DWORD got = 0;
				if (!ReadFile(input, buffer, waiting < sizeof buffer ? waiting : (DWORD)sizeof buffer, &got,
					      nullptr) ||
				    got == 0) {
					at_end = true;
					return false;
				}
				pos = 0;
				length = got;
				return true;
			}
			if (!wait || break_pending())
				return false;
			WaitForSingleObject(break_wake_event(), KEY_LOOK_MS);
			if (break_pending())
				return false;
		}
		return false;
	}

	// Takes the characters of the keys pressed in the console into the buffer,
	// without waiting; false when there were none. Key releases, the mouse and
	// the like are passed over.
	bool console_keys()
	{
		INPUT_RECORD records[64];
		DWORD count = 0;
		if (!GetNumberOfConsoleInputEvents(input, &count)) {
			at_end = true;
			return false;
		}
		if (count == 0 || !ReadConsoleInputW(input, records, 64, &count)) {
			return false;
		}
		pos = length = 0;
		for (DWORD i = 0; i < count; i++) {
			const KEY_EVENT_RECORD &key = records[i].Event.KeyEvent;
			if (records[i].EventType != KEY_EVENT || !key.bKeyDown || key.uChar.UnicodeChar == 0)
				continue;
			// The key's character as the console's code page gives it, each repeat a key.
			for (WORD repeat = 0; repeat < key.wRepeatCount && length < sizeof buffer; repeat++)
				buffer[length++] = key.uChar.UnicodeChar < 0x100 ? (uint8_t)key.uChar.UnicodeChar : '?';
		}
		return length > 0;
	}

	HANDLE input = nullptr;
	DWORD kind = FILE_TYPE_UNKNOWN;
	bool kind_known = false, console = false;
	uint8_t buffer[4096];
	size_t pos = 0;
	size_t length = 0;
	bool at_end = false;
};

stdin_key_source source;

}

key_source *stdin_keys()
{
	return &source;
}
