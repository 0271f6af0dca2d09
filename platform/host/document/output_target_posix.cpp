#include "output_target.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "quote.h"

// Links followed before a name is taken for a loop, as the kernel's own limit.
#define LINKS_FOLLOWED_MOST 40

namespace {

// The number that is all of text, or -1.
int descriptor_number(const std::string &text)
{
	if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
		return -1;
	int number = 0;
	for (char digit : text) {
		if (digit < '0' || digit > '9')
			return -1;
		number = number * 10 + (digit - '0');
	}
	return number;
}

// The folder that name is in ("." for a bare name), and the name in it.
void split_name(const std::string &name, std::string &folder, std::string &base)
{
	size_t slash = name.rfind('/');
	folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
	base = slash == std::string::npos ? name : name.substr(slash + 1);
}

bool is_own_descriptor_folder(const std::string &folder)
{
	if (folder == "/dev/fd" || folder == "/proc/self/fd" || folder == "/proc/thread-self/fd")
		return true;
	// Any other way to those folders (a link to /dev/fd, /dev/./fd, /proc/PID/fd) resolves to this.
	char *resolved = realpath(folder.c_str(), nullptr);
	if (!resolved)
		return false;
	std::string real = resolved;
	free(resolved);
	std::string process = "/proc/" + std::to_string(getpid());
	std::string thread = process + "/task/" + std::to_string(gettid()) + "/fd";
	return real == process + "/fd" || real == thread;
}

// A link's target, as a name from where the link is.
bool link_target(const std::string &link, std::string &target)
{
	std::string text(PATH_MAX, '\0');
	ssize_t length = readlink(link.c_str(), &text[0], text.size());
	if (length < 0)
		return false;
	if ((size_t)length == text.size()) {
		errno = ENAMETOOLONG;
		return false;
	}
	text.resize((size_t)length);
	std::string folder, base;
	split_name(link, folder, base);
	target = text[0] == '/' || link.find('/') == std::string::npos ? text : folder + "/" + text;
	return true;
}

step_result refused(const char *name, const std::string &why)
{
	return step_result::failed(EXIT_SETTINGS, quote_name(name) + ": " + why);
}

// What is not a link: a folder is refused, a regular file replaced, anything else written straight.
step_result found(const char *name, const struct stat &info, output_target &target)
{
	if (S_ISDIR(info.st_mode))
		return refused(name, strerror(EISDIR));
	target.kind = S_ISREG(info.st_mode) ? OUTPUT_FILE : OUTPUT_STRAIGHT;
	target.exists = target.kind == OUTPUT_FILE;
	target.existing = info;
	return {};
}

}

int own_descriptor(const std::string &name)
{
	if (name == "/dev/stdin")
		return 0;
	if (name == "/dev/stdout")
		return 1;
	if (name == "/dev/stderr")
		return 2;
	std::string folder, base;
	split_name(name, folder, base);
	int number = descriptor_number(base);
	return number >= 0 && is_own_descriptor_folder(folder) ? number : -1;
}

step_result output_target_of(const char *name, output_target &target)
{
	target = output_target();
	target.path = name;
	for (int followed = 0;; followed++) {
		target.descriptor = own_descriptor(target.path);
		if (target.descriptor >= 0) {
			target.kind = OUTPUT_DESCRIPTOR;
			return {};
		}
		struct stat info;
		if (lstat(target.path.c_str(), &info) != 0) {
			if (errno != ENOENT)
				return refused(name, strerror(errno));
			if (followed > 0)
				return refused(name, "a symbolic link to " + quote_name(target.path) +
							     ", which does not exist");
			return {};   // a new file; a missing folder shows when it is made
		}
		if (!S_ISLNK(info.st_mode))
			return found(name, info, target);
		if (followed == LINKS_FOLLOWED_MOST)
			return refused(name, strerror(ELOOP));
		// A device or a pipe behind the link (a /proc/PID/fd/N of another process too) is written through it.
		if (stat(target.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
			target.kind = OUTPUT_STRAIGHT;
			return {};
		}
		std::string next;
		if (!link_target(target.path, next))
			return refused(name, strerror(errno));
		target.path = next;
	}
}
