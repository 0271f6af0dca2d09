/*
 * Identifies a file by what stat finds behind its name, or an output not yet there by its resolved
 * folder and last name.
 */
#include "file_identity.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

file_identity identify(int status, const struct stat &found)
{
	file_identity file;
	file.regular = status == 0 && S_ISREG(found.st_mode);
	file.volume = found.st_dev;
	file.index = found.st_ino;
	return file;
}

}

file_identity output_identity(const char *path)
{
	struct stat found;
	int status = stat(path, &found);
	file_identity file = identify(status, found);
	if (status != 0 && errno == ENOENT) {
		// Two outputs not there yet are one file when their names come to one place.
		std::string name = path;
		size_t slash = name.rfind('/');
		// For out.gif the folder is ".", for /out.gif "/", for a/b.gif "a". With no slash, npos +
		// 1 wraps to 0, so the substr below keeps the whole name.
		std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
		char *real = realpath(folder.c_str(), nullptr);
		// A folder that cannot be resolved leaves to_be empty.
		if (real)
			file.to_be = std::string(real) + "/" + name.substr(slash + 1);
		free(real);
	}
	return file;
}

file_identity document_identity(const char *name)
{
	struct stat found;
	if (name[0] == '-' && !name[1])
		return identify(fstat(STDIN_FILENO, &found), found);
	return identify(stat(name, &found), found);
}
