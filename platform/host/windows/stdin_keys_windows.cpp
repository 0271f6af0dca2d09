// Keys from standard input on Windows, each byte one key, as on POSIX: a
// file's bytes are there at once; a pipe is read by a thread of its own, so
// that "ready" never waits on the pipe and a wait for a key ends for a break
// (PeekNamedPipe, which would look without a thread, fails under wine for
// the pipes a shell makes); a console gives the characters of the keys
// pressed.
#include <windows.h>

#include <vector>

#include "keyboard_break.h"
#include "keys.h"
#include "windows_host.h"

namespace {

// How long a wait for a key sleeps between looks into a console: short
// beside a frame (14.3 ms), and a break ends it at once.
#define KEY_LOOK_MS 1

// What the pipe's thread may hold unread; it reads on once the keys are taken.
#define PIPE_HELD_MAX (64u << 10)

// How long "ready" may wait for the pipe's thread to hand over what the pipe
// already holds, so that keys written before they are asked for are ready as
// they are on POSIX: the first read, from the thread's start on (a run
// without a screen asks within microseconds of it; a paced run asks a row
// cycle later, and waits not at all); and each read after the keys were all
// taken, short beside a frame (14.3 ms), once until keys come again. Under
// wine a key written into the pipe is ready in 0.3 ms at the median and in
// a few ms at the 99th percentile (bench/windows/pipe_keys_bench).
#define PIPE_START_MS 200
#define PIPE_FIRST_READ_MS 100
#define PIPE_SETTLE_MS 2

// A pipe, read on a thread of its own as far as it goes; its bytes are
// handed over under a lock.
class pipe_reader {
public:
	explicit pipe_reader(HANDLE pipe) : pipe(pipe)
	{
		InitializeCriticalSection(&lock);
		arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
		room = CreateEventW(nullptr, TRUE, FALSE, nullptr);
		reading = CreateEventW(nullptr, TRUE, FALSE, nullptr);
		HANDLE thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
		if (thread)
			CloseHandle(thread);
		else
			ended = true;
		if (thread)
			WaitForSingleObject(reading, PIPE_START_MS);
		first_read_by = GetTickCount64() + PIPE_FIRST_READ_MS;
	}

	// How long to wait for the first read yet: 0 once it is past due.
	DWORD first_read_left() const
	{
		ULONGLONG now = GetTickCount64();
		return now < first_read_by ? (DWORD)(first_read_by - now) : 0;
	}

	// Moves what has come into bytes (room for size); waits up to wait_ms (INFINITE:
	// until bytes, the end or a break) for some. The count moved; 0 with at_end
	// set when the pipe has ended and all it gave was taken.
	size_t take(uint8_t *bytes, size_t size, DWORD wait_ms, bool &at_end)
	{
		EnterCriticalSection(&lock);
		if (held.empty() && !ended && wait_ms > 0) {
			LeaveCriticalSection(&lock);
			// A break ends the wait; the caller finds it pending.
			HANDLE events[] = {arrived, break_wake_event()};
			WaitForMultipleObjects(2, events, FALSE, wait_ms);
			EnterCriticalSection(&lock);
		}
		size_t count = held.size() < size ? held.size() : size;
		for (size_t i = 0; i < count; i++)
			bytes[i] = held[i];
		held.erase(held.begin(), held.begin() + (ptrdiff_t)count);
		at_end = held.empty() && ended;
		// The events are set and reset only where that changes them: each call is
		// a round trip to wine's server, a look at an idle pipe none.
		if (held.empty() && !ended && arrived_set) {
			ResetEvent(arrived);
			arrived_set = false;
		}
		if (reader_waits && held.size() < PIPE_HELD_MAX) {
			SetEvent(room);
			reader_waits = false;
		}
		LeaveCriticalSection(&lock);
		return count;
	}

private:
	static DWORD WINAPI run(void *self)
	{
		static_cast<pipe_reader *>(self)->read_all();
		return 0;
	}

	void read_all()
	{
		uint8_t chunk[4096];
		SetEvent(reading);
		for (;;) {
			EnterCriticalSection(&lock);
			bool full = held.size() >= PIPE_HELD_MAX;
			if (full) {
				ResetEvent(room);
				reader_waits = true;
			}
			LeaveCriticalSection(&lock);
			if (full)
				WaitForSingleObject(room, INFINITE);
			DWORD got = 0;
			// ERROR_BROKEN_PIPE, or a read of none: the writer has gone.
			bool more = ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0;
			EnterCriticalSection(&lock);
			held.insert(held.end(), chunk, chunk + got);
			ended = !more;
			if (!arrived_set) {
				SetEvent(arrived);
				arrived_set = true;
			}
			LeaveCriticalSection(&lock);
			if (!more)
				return;
		}
	}

	HANDLE pipe;
	CRITICAL_SECTION lock;
	HANDLE arrived, room, reading;
	ULONGLONG first_read_by;
	std::vector<uint8_t> held;
	bool ended = false;
	bool arrived_set = false;    // arrived is set: bytes or the end are there
	bool reader_waits = false;   // the thread waits for room
};

class stdin_key_source : public key_source {
public:
	// Looks at what standard input is, and starts reading a pipe, before the
	// run: a paced run then finds the keys already written waiting for it.
	void start()
	{
		if (kind_known)
			return;
		kind_known = true;
		input = GetStdHandle(STD_INPUT_HANDLE);
		// No standard input at all is input at its end.
		at_end = input == nullptr || input == INVALID_HANDLE_VALUE;
		DWORD mode;
		kind = at_end ? FILE_TYPE_UNKNOWN : GetFileType(input);
		console = kind == FILE_TYPE_CHAR && GetConsoleMode(input, &mode);
		if (kind == FILE_TYPE_PIPE)
			pipe = new pipe_reader(input);
	}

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
		start();
		if (pipe && !at_end) {
			DWORD settle = settled ? 0 : first_read ? pipe->first_read_left() : PIPE_SETTLE_MS;
			length = pipe->take(buffer, sizeof buffer, wait ? INFINITE : settle, at_end);
			pos = 0;
			// Waited for once until keys come again: an idle pipe costs a frame nothing.
			first_read = false;
			settled = length == 0;
			return length > 0;
		}
		while (!at_end) {
			DWORD waiting = 0;
			if (console) {
				if (console_keys())
					return true;
			} else {
				// A file or a device: a read gives what there is without waiting for a writer.
				waiting = sizeof buffer;
			}
			if (waiting > 0) {
				DWORD got = 0;
				if (!ReadFile(input, buffer, waiting < sizeof buffer ? waiting : (DWORD)sizeof buffer,
					      &got, nullptr) ||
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
	pipe_reader *pipe = nullptr;   // kept for the run: its thread may be in a read at the end
	bool first_read = true;        // nothing was taken from the pipe yet
	bool settled = false;          // the pipe was waited for since its last keys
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
	source.start();
	return &source;
}
