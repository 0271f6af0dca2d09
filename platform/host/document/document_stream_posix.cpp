#include "document_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "keyboard_break.h"

// How long a stream that has begun may keep the rest of its first block waiting.
#define FIRST_BLOCK_WAIT_MS 200

int take_document_from_stdin()
{
	int document = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
	if (document < 0)
		return -1;
	int keys = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (keys < 0)
		keys = open("/dev/null", O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (keys >= 0) {
		dup2(keys, STDIN_FILENO);
		close(keys);
	}
	return document;
}

int open_stream(const char *name)
{
	for (;;) {
		if (break_pending()) {
			errno = EINTR;
			return -1;
		}
		// A FIFO waits here for its writer, as any reader of one does.
		int fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
		if (fd >= 0 || errno != EINTR || break_pending())
			return fd;
	}
}

ssize_t read_first_block(int fd, uint8_t *buffer, size_t size, bool stream)
{
	size_t count = 0;
	while (count < size) {
		// A source that never blocks (a large file, /dev/zero) gives no EINTR to notice a break by.
		if (break_pending()) {
			errno = EINTR;
			return -1;
		}
		if (stream && count > 0) {
			struct pollfd ready = {fd, POLLIN, 0};
			int got = poll(&ready, 1, FIRST_BLOCK_WAIT_MS);
			if (got == 0)
				break;
			if (got < 0 && errno == EINTR)
				continue;
		}
		ssize_t got = read(fd, buffer + count, size - count);
		if (got == 0)
			break;
		if (got < 0) {
			if (errno == EINTR)
				continue;
			if (count > 0)
				break;   // the failure shows when the reader reads on
			return -1;
		}
		count += (size_t)got;
	}
	return (ssize_t)count;
}
