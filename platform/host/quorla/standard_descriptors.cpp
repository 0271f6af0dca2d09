/*
 * Closes standard output for good and reports the first error met.
 */
#include "standard_descriptors.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

step_result finish_standard_output(const standard_descriptors &held)
{
	int error = 0;
	if (fflush(stdout) != 0 || ferror(stdout))
		error = errno ? errno : EIO;
	if (fclose(stdout) != 0 && !error)
		error = errno;
	// Writes to the /dev/null held in its place succeed, so only this flag tells.
	if (!error && held.closed[STDOUT_FILENO])
		error = EBADF;
	if (error)
		return step_result::failed(EXIT_SETTINGS, std::string("write error: ") + strerror(error));
	return {};
}
