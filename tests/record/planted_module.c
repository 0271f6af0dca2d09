/* A module planted where quorla must never look for its video writer: were it
   loaded, its constructor would leave a file in the current directory. */
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void planted(void)
{
	int fd = open("planted-ran", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
	if (fd >= 0)
		close(fd);
}
