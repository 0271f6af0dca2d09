// The DOS file and console operations of the reader, on POSIX files and the
// emulated PC's key source.
#include "../dos.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "brk.h"
#include "machine.h"
#include "trace.h"

int16_t open_document(const char *name)
{
	// O_NONBLOCK keeps a FIFO from waiting for a writer; only regular files are documents.
	int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	struct stat info;
	if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fd > INT16_MAX)) {
		close(fd);
		fd = -1;
	}
	if (fd >= 0)
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	trace_event(pc.frame, "open %s %s", name, fd >= 0 ? "ok" : "fail");
	return (int16_t)(fd >= 0 ? fd : -1);
}

int16_t read_block(int16_t handle, uint8_t *buffer, uint16_t size)
{
	uint16_t count = 0;
	bool failed = false;
	while (count < size) {
		ssize_t got = read(handle, buffer + count, size - count);
		if (got > 0) {
			count = (uint16_t)(count + got);
		} else if (got < 0 && errno == EINTR) {
			break_check();
		} else {
			// Bytes read before a failure still count; the failure shows at the next read.
			failed = got < 0 && count == 0;
			break;
		}
	}
	if (failed) {
		trace_event(pc.frame, "read %u fail", size);
		return -1;
	}
	trace_event(pc.frame, "read %u %u", size, count);
	return (int16_t)count;
}

void close_document(int16_t handle)
{
	close(handle);
	trace_event(pc.frame, "close");
}

bool key_ready()
{
	break_check();
	return pc.keys->ready(pc.frame);
}

uint8_t read_key()
{
	break_check();
	// The trace is complete up to any wait for a person.
	trace_flush();
	uint8_t value;
	if (!pc.keys->read(pc.frame, value))
		break_now(BREAK_STATUS);
	trace_event(pc.frame, "key %02x", value);
	return value;
}
