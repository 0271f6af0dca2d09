/*
 * Duplicates a descriptor, and counts the cores the calling thread's affinity mask allows.
 */
#include "record_host.h"

#include <fcntl.h>
#include <sched.h>

int record_descriptor_copy(int fd)
{
	return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

int record_cores()
{
	cpu_set_t allowed;
	return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}
