// Standard input, output and error on Windows: one that is closed at start
// (no handle behind its descriptor) is held open on NUL, and remembered. No
// name stands for a standard descriptor here (there is no /dev/stdout).
#include <fcntl.h>
#include <io.h>

#include "standard_descriptors.h"

standard_descriptors hold_standard_descriptors()
{
	standard_descriptors held;
	for (int fd = 0; fd <= 2; fd++) {
		if (_get_osfhandle(fd) == -1) {
			held.closed[fd] = true;
			int null_fd = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
			if (null_fd >= 0 && null_fd != fd) {
				_dup2(null_fd, fd);
				_close(null_fd);
			}
		}
	}
	return held;
}

step_result check_not_closed(const standard_descriptors &, const char *)
{
	return {};
}
