// What the recording asks of Windows: a descriptor of its own (not inherited:
// quorla starts no program), and the cores of the processor groups it may use.
#include <io.h>

#include "record_host.h"
#include "windows_host.h"

int record_descriptor_copy(int fd)
{
	return _dup(fd);
}

int record_cores()
{
	DWORD_PTR process, system;
	if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
		return 1;
	int cores = 0;
	for (; process; process &= process - 1)
		cores++;
	return cores;
}
