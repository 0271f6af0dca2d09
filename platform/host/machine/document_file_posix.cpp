/*
 * Opens documents and finds a path's last part with POSIX calls.
 */
#include "document_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int document_file_open(const char *path, struct stat &info, const char *&error)
{
	// O_NONBLOCK keeps a FIFO from waiting for a writer; only regular files are documents.
	int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	error = fd < 0 ? strerror(errno) : nullptr;
	if (fd >= 0 && fstat(fd, &info) != 0)
		error = strerror(errno);
	else if (fd >= 0 && !S_ISREG(info.st_mode))
		error = S_ISDIR(info.st_mode) ? strerror(EISDIR) : "not a regular file";
	// The open itself worked but the file was refused, so the descriptor must not leak.
	if (fd >= 0 && error) {
		close(fd);
		return -1;
	}
	// From here reads wait for data as usual.
	if (fd >= 0)
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	return fd;
}

const char *path_last_part(const char *path)
{
	const char *slash = strrchr(path, '/');
	// "docs/a.txt" gives "a.txt", while "docs/" comes back whole.
	return slash && slash[1] ? slash + 1 : path;
}
