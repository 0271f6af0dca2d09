// quorla's entry on Linux: the arguments, and the names in them, as given;
// standard input and the files written by POSIX's calls.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program_host.h"

int main(int argc, char **argv)
{
	return quorla_main(argc, argv);
}

bool keys_redirected()
{
	if (isatty(STDIN_FILENO))
		return false;
	struct stat input, null_device;
	bool null_input = fstat(STDIN_FILENO, &input) == 0 && stat("/dev/null", &null_device) == 0 &&
			  S_ISCHR(input.st_mode) && input.st_rdev == null_device.st_rdev;
	return !null_input;
}

const char *environment_value(const char *name)
{
	return getenv(name);
}

FILE *open_output_file(const char *path)
{
	return fopen(path, "w");
}
