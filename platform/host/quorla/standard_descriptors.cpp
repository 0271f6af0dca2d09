#include "standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

standard_descriptors hold_standard_descriptors()
{
	standard_descriptors held;
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
			held.closed[fd] = true;
			open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
		}
	}
	return held;
}

namespace {

// The number after prefix when path is prefix and decimal digits alone; -1 otherwise.
int number_after(const char *path, const char *prefix)
{
	size_t length = strlen(prefix);
	if (strncmp(path, prefix, length) != 0)
		return -1;
	const char *digits = path + length;
	// A few digits at most: no descriptor number is longer, and none overflows.
	if (!*digits || strlen(digits) > 9 || strspn(digits, "0123456789") != strlen(digits))
		return -1;
	return (int)strtol(digits, nullptr, 10);
}

}

int descriptor_named(const char *path)
{
	static const char *const names[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
	for (int fd = 0; fd <= 2; fd++) {
		if (strcmp(path, names[fd]) == 0)
			return fd;
	}
	int fd = number_after(path, "/dev/fd/");
	return fd >= 0 ? fd : number_after(path, "/proc/self/fd/");
}

step_result check_not_closed(const standard_descriptors &held, const char *path)
{
	int fd = path ? descriptor_named(path) : -1;
	if (fd >= 0 && fd <= 2 && held.closed[fd])
		return step_result::failed(EXIT_SETTINGS, std::string("write error: ") + strerror(EBADF));
	return {};
}

step_result finish_standard_output(const standard_descriptors &held)
{
	int error = 0;
	if (fflush(stdout) != 0 || ferror(stdout))
		error = errno ? errno : EIO;
	if (fclose(stdout) != 0 && !error)
		error = errno;
	if (!error && held.closed[STDOUT_FILENO])
		error = EBADF;
	if (error)
		return step_result::failed(EXIT_SETTINGS, std::string("write error: ") + strerror(error));
	return {};
}
