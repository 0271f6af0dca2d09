#include "exit_status.h"
#include "terminal_input.h"

#include <string.h>

#include "input_bytes.h"
#include "keyboard_break.h"
#include "pacer.h"

static int64_t now_ms()
{
	return monotonic_ns() / 1000000;
}

void terminal_input::push_key(uint8_t value)
{
	if (keys_count == sizeof keys)
		return;   // typed far ahead of the reader: the newest keys are lost, as in a full BIOS buffer
	keys[(keys_head + keys_count) % sizeof keys] = value;
	keys_count++;
}

bool terminal_input::next_key(uint8_t &value)
{
	if (keys_count == 0)
		return false;
	value = keys[keys_head];
	keys_head = (keys_head + 1) % sizeof keys;
	keys_count--;
	return true;
}

// Passes over a control string's bytes from start to its terminator; returns where the next key starts.
size_t terminal_input::pass_string(size_t start, bool complete)
{
	size_t i = start;
	for (; i < pending_length; i++) {
		uint8_t byte = pending[i];
		if (byte == 0x07 || (string_escape && byte == '\\')) {
			open = TERMINAL_CLOSED;
			return i + 1;
		}
		string_escape = byte == 0x1B;
	}
	// An ESC last waits to see whether a backslash ends the string with it.
	if (string_escape && !complete)
		i--;
	return i;
}

// Passes over the rest of a control sequence: parameters, intermediates, then its final byte.
size_t terminal_input::pass_csi(size_t start)
{
	size_t i = start;
	// Cut right after ESC [: the private marker, if any, comes first now.
	if (open_length == 2 && i < pending_length && pending[i] >= 0x3C && pending[i] <= 0x3F)
		open_private = true;
	while (i < pending_length && pending[i] >= 0x20 && pending[i] <= 0x3F)
		i++;
	if (i < pending_length) {
		uint8_t final = pending[i];
		open = TERMINAL_CLOSED;
		if (final >= 0x40 && final <= 0x7E) {
			if (open_private && final == 'c')
				attributes++;
			return i + 1;
		}
	}
	return i;   // a control byte broke it off: that byte starts the next key
}

// Bytes have come in now.
void terminal_input::arrived(int64_t now)
{
	// An answer whose rest has not come in all this time is given up on: what comes now are keys.
	if (open != TERMINAL_CLOSED && now - pending_since >= TERMINAL_ANSWER_MS)
		open = TERMINAL_CLOSED;
	pending_since = now;
}

void terminal_input::decode(int64_t now)
{
	bool complete = pending_length == sizeof pending || now - pending_since >= TERMINAL_ESCAPE_MS;
	size_t start = 0;
	while (start < pending_length) {
		if (open != TERMINAL_CLOSED) {
			size_t next = open == TERMINAL_STRING ? pass_string(start, complete) : pass_csi(start);
			open_length += next - start;
			if (next == start)
				break;
			start = next;
			continue;
		}
		terminal_key key;
		size_t taken = terminal_key_decode(pending + start, pending_length - start, complete, key);
		if (taken == 0)
			break;
		if (key.open != TERMINAL_CLOSED) {
			open = key.open;
			open_private = key.open == TERMINAL_CSI && taken > 2 && pending[start + 2] >= 0x3C &&
				       pending[start + 2] <= 0x3F;
			string_escape = false;
			open_length = taken;
		}
		start += taken;
		if (key.attributes)
			attributes++;
		if (key.brk)
			break_request(EXIT_BREAK);
		for (unsigned i = 0; i < key.count; i++)
			push_key(key.values[i]);
	}
	memmove(pending, pending + start, pending_length - start);
	pending_length -= start;
}

void terminal_input::take(const uint8_t *bytes, size_t length, int64_t now)
{
	while (length > 0) {
		size_t room = sizeof pending - pending_length;
		size_t part = length < room ? length : room;
		memcpy(pending + pending_length, bytes, part);
		pending_length += part;
		arrived(now);
		bytes += part;
		length -= part;
		decode(now);
	}
	decode(now);
}

void terminal_input::hand_back(const uint8_t *bytes, size_t length, int64_t now)
{
	take(bytes, length, now);
}

void terminal_input::pump()
{
	while (!closed && pending_length < sizeof pending) {
		size_t got = 0;
		input_result result = input_read(fd, pending + pending_length, sizeof pending - pending_length, 0, got);
		if (result == INPUT_END)
			closed = true;   // the terminal has gone: no key can come any more
		if (result == INPUT_SIGNAL)
			continue;
		if (result != INPUT_BYTES)
			break;
		pending_length += got;
		arrived(now_ms());
		// Decoded as they come, so that a long answer passed over never fills the buffer.
		decode(pending_since);
	}
	decode(now_ms());
}

bool terminal_input::ready(uint64_t)
{
	pump();
	return keys_count > 0;
}

bool terminal_input::read(uint64_t, uint8_t &value)
{
	for (;;) {
		pump();
		if (break_pending())
			return false;
		if (next_key(value))
			return true;
		if (closed)
			return false;
		if (waiting_call)
			waiting_call(waiting_data);
		// Wait for more bytes, or until a lone Esc has waited long enough to be one.
		int timeout = -1;
		if (pending_length > 0) {
			int64_t left = pending_since + TERMINAL_ESCAPE_MS - now_ms();
			timeout = left > 0 ? (int)left + 1 : 0;
		}
		size_t got = 0;
		input_result result =
			input_read(fd, pending + pending_length, sizeof pending - pending_length, timeout, got);
		if (result == INPUT_END)
			closed = true;
		if (result == INPUT_BYTES) {
			pending_length += got;
			arrived(now_ms());
		}
	}
}

bool terminal_input::wait_for_attributes(unsigned long count, int limit_ms)
{
	int64_t until = now_ms() + limit_ms;
	pump();
	while (attributes < count && !closed) {
		int64_t left = until - now_ms();
		if (left <= 0)
			return false;
		size_t got = 0;
		input_result result =
			input_read(fd, pending + pending_length, sizeof pending - pending_length, (int)left, got);
		if (result == INPUT_END)
			closed = true;
		if (result == INPUT_BYTES) {
			pending_length += got;
			arrived(now_ms());
			decode(pending_since);
		}
	}
	return attributes >= count;
}
