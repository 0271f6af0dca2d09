#include "replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "keyboard_break.h"
#include "quote.h"

namespace {

std::string folder_of(const std::string &path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string proc_name(int fd)
{
	return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed file can be linked in only through /proc (AT_EMPTY_PATH asks for a
// privilege quorla does not have): without it, a named temporary file is used.
bool linkable(int fd)
{
	struct stat own, through_proc;
	return fstat(fd, &own) == 0 && stat(proc_name(fd).c_str(), &through_proc) == 0 &&
	       own.st_dev == through_proc.st_dev && own.st_ino == through_proc.st_ino;
}

// A file system without O_TMPFILE answers with one of these.
bool unnamed_unsupported(int error)
{
	return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

mode_t new_file_mode()
{
	mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

// A write-only open that a break may end while a FIFO waits for its reader.
int open_straight(const char *path)
{
	for (;;) {
		int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
		if (fd >= 0 || errno != EINTR || break_pending())
			return fd;
	}
}

}

replace_file::~replace_file()
{
	discard();
}

step_result replace_file::failed(int cause)
{
	discard();
	if (cause == EINTR && break_pending())
		return step_result::failed(break_take(), "");
	return step_result::failed(EXIT_SETTINGS, quote_name(out_name) + ": " + strerror(cause));
}

step_result replace_file::open(const char *out, replace_temporary temporary_kind)
{
	discard();
	out_name = out;
	told.clear();
	step_result found = output_target_of(out, target);
	if (!found.ok())
		return found;
	switch (target.kind) {
	case OUTPUT_DESCRIPTOR: {
		int flags = fcntl(target.descriptor, F_GETFL);
		if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
			return failed(EBADF);
		fd = target.descriptor;
		return {};
	}
	case OUTPUT_STRAIGHT:
		fd = open_straight(target.path.c_str());
		return fd < 0 ? failed(errno) : step_result();
	case OUTPUT_FILE:
		// Replacing a file is refused where writing it would be.
		if (target.exists && access(target.path.c_str(), W_OK) != 0)
			return failed(errno);
		return open_temporary(temporary_kind);
	}
	return failed(EINVAL);
}

step_result replace_file::open_temporary(replace_temporary temporary_kind)
{
	std::string folder = folder_of(target.path);
	if (temporary_kind == TEMPORARY_UNNAMED_WHERE_ABLE) {
		fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
		if (fd < 0 && !unnamed_unsupported(errno))
			return failed(errno);
		if (fd >= 0 && !linkable(fd)) {
			close(fd);
			fd = -1;
		}
		unnamed = fd >= 0;
	}
	if (fd < 0) {
		temporary = folder + "/." + base_of(target.path) + ".XXXXXX";
		fd = mkostemp(&temporary[0], O_CLOEXEC);
		if (fd < 0) {
			int cause = errno;
			temporary.clear();
			return failed(cause);
		}
	}
	// The temporary file is private until it has the mode it will keep.
	if (target.exists) {
		if (fchown(fd, target.existing.st_uid, target.existing.st_gid) != 0) {
			// Only root may give a file away; a group quorla is in is kept where it can be.
			(void)!fchown(fd, (uid_t)-1, target.existing.st_gid);
		}
	}
	if (fchmod(fd, target.exists ? target.existing.st_mode & 07777 : new_file_mode()) != 0)
		return failed(errno);
	return {};
}

std::string replace_file::name() const
{
	if (fd < 0)
		return "";
	if (target.kind == OUTPUT_STRAIGHT)
		return target.path;
	if (target.kind == OUTPUT_FILE && !unnamed)
		return temporary;
	return proc_name(fd);
}

// Gives the unnamed file its name: out itself when out is new (the one step
// that makes it appear), else a temporary name beside out, renamed over it
// next. 0, or the errno of the failure.
int replace_file::link_unnamed()
{
	std::string from = proc_name(fd);
	if (!target.exists) {
		if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, target.path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
			linked_new = true;
			return 0;
		}
		if (errno != EEXIST)
			return errno;
		// Someone made out meanwhile: it is replaced as an existing file is.
	}
	std::string stem = folder_of(target.path) + "/." + base_of(target.path) + ".";
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	unsigned seed = (unsigned)now.tv_nsec ^ ((unsigned)getpid() << 16);
	for (int tries = 0; tries < 100; tries++) {
		char suffix[16];
		snprintf(suffix, sizeof suffix, "%06x", (seed + (unsigned)tries * 2654435761u) & 0xffffff);
		std::string name = stem + suffix;
		if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
			temporary = name;
			return 0;
		}
		if (errno != EEXIST)
			return errno;
	}
	return EEXIST;
}

step_result replace_file::commit()
{
	if (fd < 0)
		return failed(EBADF);
	if (target.kind == OUTPUT_DESCRIPTOR) {
		fd = -1;   // the process's own: it stays open
		return {};
	}
	int cause = 0;
	if (target.kind == OUTPUT_FILE && fsync(fd) != 0)
		cause = errno;
	if (cause == 0 && unnamed)
		cause = link_unnamed();
	unnamed = false;
	// Closed whatever came before: a descriptor is never left open.
	if (close(fd) != 0 && cause == 0)
		cause = errno;
	fd = -1;
	if (cause == 0 && !temporary.empty() && rename(temporary.c_str(), target.path.c_str()) != 0)
		cause = errno;
	if (cause != 0)
		return failed(cause);
	temporary.clear();
	linked_new = false;
	nlink_t others = target.exists ? target.existing.st_nlink - 1 : 0;
	if (others == 1)
		told = quote_name(out_name) + " is now a file of its own: its other hard link keeps the old content";
	else if (others > 1)
		told = quote_name(out_name) + " is now a file of its own: its " + std::to_string(others) +
		       " other hard links keep the old content";
	return {};
}

void replace_file::discard()
{
	if (fd >= 0 && target.kind != OUTPUT_DESCRIPTOR)
		close(fd);
	fd = -1;
	unnamed = false;
	if (!temporary.empty())
		unlink(temporary.c_str());
	temporary.clear();
	if (linked_new)
		unlink(target.path.c_str());
	linked_new = false;
}
