/*
 * Turns poll and read into one result per call, measuring a positive timeout against a fixed
 * deadline so that retries do not lengthen it.
 */
#include "input_bytes.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "keyboard_break.h"
#include "pacer.h"

input_result input_read(int fd, uint8_t *bytes, size_t room, int timeout_ms, size_t &got)
{
	got = 0;
	if (room == 0)
		return INPUT_NONE;
	int64_t until = timeout_ms > 0 ? monotonic_ns() + (int64_t)timeout_ms * 1000000 : 0;
	for (;;) {
		int wait = timeout_ms;
		if (timeout_ms > 0) {
			int64_t left = until - monotonic_ns();
			// Rounds up to whole milliseconds: with 1 ns left it waits 1 ms, where rounding down
			// would give 0 and spin until the deadline.
			wait = left > 0 ? (int)((left + 999999) / 1000000) : 0;
		}
		struct pollfd want = {fd, POLLIN, 0};
		int ready = poll(&want, 1, wait);
		if (ready < 0 && errno == EINTR) {
			// A signal cuts the wait short; a break is the caller's to take.
			return break_pending() ? INPUT_BREAK : INPUT_SIGNAL;
		}
		if (ready == 0)
			return INPUT_NONE;
		ssize_t put = ready > 0 ? read(fd, bytes, room) : -1;
		if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
			if (break_pending())
				return INPUT_BREAK;
			if (timeout_ms == 0)
				return INPUT_NONE;
			continue;
		}
		if (put <= 0)
			return INPUT_END;
		got = (size_t)put;
		return INPUT_BYTES;
	}
}
