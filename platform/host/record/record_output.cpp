#include "record_output.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quote.h"

record_output::~record_output()
{
	discard();
}

bool record_output::begin(const char *name, std::string &error)
{
	path = name;
	struct stat existing;
	if (stat(name, &existing) == 0) {
		if (S_ISDIR(existing.st_mode)) {
			error = quote_name(path) + ": " + strerror(EISDIR);
			return false;
		}
		// The rename would replace a file the user may not write; refuse as an open for writing would.
		if (access(name, W_OK) != 0) {
			error = quote_name(path) + ": " + strerror(errno);
			return false;
		}
	}
	size_t slash = path.rfind('/');
	std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
	temp = directory + "." + base + ".XXXXXX";
	int fd = mkstemp(&temp[0]);
	if (fd < 0) {
		error = quote_name(path) + ": " + strerror(errno);
		return false;
	}
	// mkstemp makes the file private; the recording gets the mode a new file would.
	mode_t mask = umask(0);
	umask(mask);
	fchmod(fd, 0666 & ~mask);
	close(fd);
	pending = true;
	return true;
}

bool record_output::commit(std::string &error)
{
	if (rename(temp.c_str(), path.c_str()) != 0) {
		error = quote_name(path) + ": " + strerror(errno);
		discard();
		return false;
	}
	pending = false;
	return true;
}

void record_output::discard()
{
	if (pending)
		unlink(temp.c_str());
	pending = false;
}
