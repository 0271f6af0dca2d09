#include "standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "output_target.h"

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

// The descriptor of this process that path names, through any links to one; -1 when none.
int descriptor_behind(std::string path)
{
	// As many links as the kernel follows before it gives up.
	for (int followed = 0; followed <= 40; followed++) {
		int fd = own_descriptor(path);
		if (fd >= 0)
			return fd;
		char target[PATH_MAX];
		ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
		if (length < 0)
			return -1;
		target[length] = 0;
		size_t slash = path.rfind('/');
		path = target[0] == '/' || slash == std::string::npos ? std::string(target)
								      : path.substr(0, slash + 1) + target;
	}
	return -1;
}

}

step_result check_not_closed(const standard_descriptors &held, const char *path)
{
	int fd = path ? descriptor_behind(path) : -1;
	if (fd >= 0 && fd <= 2 && held.closed[fd])
		return step_result::failed(EXIT_SETTINGS, std::string("write error: ") + strerror(EBADF));
	return {};
}
