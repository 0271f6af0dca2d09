// The DOS file and console operations of the reader, on POSIX files and the
// emulated PC's key source.
#include "dos.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string.h>

#include "keyboard_break.h"
#include "machine.h"
#include "trace.h"

int16_t open_document(const char *name)
{
	// The document the machine was given is what the reader finds under the name quorla.doc.
	const char *path = pc.document_path && strcmp(name, "quorla.doc") == 0 ? pc.document_path : name;
	// O_NONBLOCK keeps a FIFO from waiting for a writer; only regular files are documents.
	int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	pc.document_error = fd < 0 ? strerror(errno) : nullptr;
	struct stat info;
	if (fd >= 0 && fstat(fd, &info) != 0)
		pc.document_error = strerror(errno);
	else if (fd >= 0 && !S_ISREG(info.st_mode))
		pc.document_error = S_ISDIR(info.st_mode) ? strerror(EISDIR) : "not a regular file";
	else if (fd > INT16_MAX)
		pc.document_error = strerror(EMFILE);
	if (fd >= 0 && pc.document_error) {
		close(fd);
		fd = -1;
	}
	if (fd >= 0) {
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
		pc.document_size = (uint64_t)info.st_size;
		pc.document_read = 0;
	}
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
			machine_check_break();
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
	pc.document_read += count;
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
	machine_check_break();
	bool ready = pc.keys->ready(pc.frame);
	machine_check_break();
	return ready;
}

uint8_t read_key()
{
	machine_check_break();
	// The trace is complete up to any wait for a person.
	trace_flush();
	uint8_t value;
	if (!pc.keys->read(pc.frame, value)) {
		// A wait cut short by a break takes that break; otherwise no key can ever come.
		machine_check_break();
		machine_break(BREAK_STATUS);
	}
	trace_event(pc.frame, "key %02x", value);
	return value;
}
