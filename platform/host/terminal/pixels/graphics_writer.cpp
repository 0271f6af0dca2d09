#include "graphics_writer.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "clock.h"

bool graphics_writer::pump()
{
	while (!gone && sent < pending.size()) {
		ssize_t put = write(fd, pending.data() + sent, pending.size() - sent);
		if (put < 0 && errno == EINTR)
			continue;
		if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
			break;
		if (put <= 0) {
			gone = true;
			break;
		}
		bool whole = (size_t)put == pending.size() - sent;
		sent += (size_t)put;
		total += (unsigned long long)put;
		// A short write filled the terminal's queue: another now would only fail, a system call for nothing.
		if (!whole)
			break;
	}
	if (sent == pending.size()) {
		pending.clear();
		sent = 0;
	}
	return !gone;
}

bool graphics_writer::ready()
{
	if (!pump() || busy())
		return false;
	// What the terminal has still to read counts as not gone out yet.
	int queued = 0;
	if (tty && ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > GRAPHICS_IN_FLIGHT)
		return false;
	return true;
}

void graphics_writer::take(const std::string &bytes)
{
	pending += bytes;
	pump();
}

void graphics_writer::take(std::string &&bytes)
{
	if (busy()) {
		pending += bytes;
	} else {
		// A frame is tens of kilobytes: handed over, not copied.
		pending.swap(bytes);
		sent = 0;
	}
	bytes.clear();
	pump();
}

static int64_t now_ms()
{
	return monotonic_ns() / 1000000;
}

bool graphics_writer::write_until(int64_t due_ns)
{
	// Whatever is left was refused or cut short by the last write: the terminal must read first.
	while (!gone && busy()) {
		int64_t wait = due_ns - monotonic_ns();
		if (wait <= 0)
			break;
		struct pollfd want = {fd, POLLOUT, 0};
		// Rounded up, so that the wait never spins on a last part of a millisecond.
		int ready = poll(&want, 1, (int)((wait + 999999) / 1000000));
		if (ready < 0 && errno == EINTR)
			break;   // a signal: the run may be ending, and the frame's wait sees to it
		if (ready < 0)
			return false;
		if (ready > 0)
			pump();
	}
	return !gone;
}

bool graphics_writer::drain(int limit_ms)
{
	int64_t until = now_ms() + limit_ms;
	while (pump() && busy()) {
		int64_t wait = until - now_ms();
		if (wait <= 0)
			return false;
		struct pollfd want = {fd, POLLOUT, 0};
		if (poll(&want, 1, (int)wait) < 0 && errno != EINTR)
			return false;
	}
	return !gone;
}
