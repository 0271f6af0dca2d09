// Finds and loads the video writer module: beside the program (the build tree),
// else where the install puts it, relative to the program, else in the install
// directory fixed when quorla was built. Only an absolute path is ever loaded:
// a relative one would take a module planted in the current directory.
#include "video_module.h"

#include <dlfcn.h>
#include <link.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "palette.h"
#include "quote.h"

namespace {

std::string chosen_module;
// Loaded once and kept: the writers it makes run its code.
void *module = nullptr;

// The directory quorla runs from; empty, with the reason in why, when it cannot be known.
std::string program_directory(std::string &why)
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
	if (length <= 0) {
		why = std::string("/proc/self/exe: ") + strerror(length < 0 ? errno : ENOENT);
		return "";
	}
	path[length] = 0;
	char *slash = strrchr(path, '/');
	if (path[0] != '/' || !slash) {
		why = "/proc/self/exe gives no absolute path";
		return "";
	}
	return std::string(path, slash);
}

// The places the module may be, in the order they are tried; every one absolute.
std::vector<std::string> module_places(std::string &why)
{
	if (!chosen_module.empty())
		return {chosen_module};
	std::vector<std::string> places;
	std::string directory = program_directory(why);
	if (!directory.empty()) {
		places.push_back(directory + "/" VIDEO_MODULE_FILE);
		places.push_back(directory + "/" QUORLA_VIDEO_MODULE_FROM_PROGRAM "/" VIDEO_MODULE_FILE);
	}
	for (const char *installed : {QUORLA_VIDEO_MODULE_INSTALLED}) {
		if (installed[0] == '/')
			places.push_back(std::string(installed) + "/" VIDEO_MODULE_FILE);
	}
	return places;
}

// Whether an object of this header can be loaded into quorla: the kind quorla itself is.
bool same_machine(const ElfW(Ehdr) & header)
{
	// quorla's own header is mapped at the start of its image.
	Dl_info self;
	if (!dladdr((void *)&same_machine, &self) || !self.dli_fbase)
		return true;
	auto *own = (const ElfW(Ehdr) *)self.dli_fbase;
	return header.e_ident[EI_CLASS] == own->e_ident[EI_CLASS] && header.e_ident[EI_DATA] == own->e_ident[EI_DATA] &&
	       header.e_machine == own->e_machine;
}

// Whether the file holds all that its header says it has: the loader maps its
// segments as they are, and one that ends early would fault when touched.
bool whole(int fd, const ElfW(Ehdr) & header, uint64_t size)
{
	uint64_t headers_end = header.e_phoff + (uint64_t)header.e_phnum * header.e_phentsize;
	if (header.e_phentsize != sizeof(ElfW(Phdr)) || headers_end > size ||
	    header.e_shoff + (uint64_t)header.e_shnum * header.e_shentsize > size)
		return false;
	for (unsigned i = 0; i < header.e_phnum; i++) {
		ElfW(Phdr) segment;
		if (pread(fd, &segment, sizeof segment, (off_t)(header.e_phoff + (uint64_t)i * sizeof segment)) !=
		    (ssize_t)sizeof segment)
			return false;
		if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > size)
			return false;
	}
	return true;
}

// Why the file is no shared object of this machine's kind; empty when it may be one.
std::string not_a_module(const std::string &file)
{
	int fd = open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return strerror(errno);
	struct stat info;
	ElfW(Ehdr) header;
	std::string why;
	if (fstat(fd, &info) != 0)
		why = strerror(errno);
	else if (S_ISDIR(info.st_mode))
		why = "it is a directory";
	else if (!S_ISREG(info.st_mode))
		why = "it is not a regular file";
	else if (info.st_size == 0)
		why = "it is empty";
	else if (pread(fd, &header, sizeof header, 0) != (ssize_t)sizeof header ||
		 memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_type != ET_DYN)
		why = "it is not a shared object";
	else if (!same_machine(header))
		why = "it is built for another kind of machine";
	else if (!whole(fd, header, (uint64_t)info.st_size))
		why = "it is cut short";
	close(fd);
	return why;
}

// What dlopen's reason says of memory, for the module or a library it needs: null
// when it is not about memory. A segment that cannot be mapped is most often a
// limit on the address space, but may be a file system that runs nothing.
const char *memory_trouble(const std::string &why)
{
	if (why.find(strerror(ENOMEM)) != std::string::npos || why.find("out of memory") != std::string::npos)
		return "out of memory";
	if (why.find("failed to map") != std::string::npos || why.find("cannot map") != std::string::npos)
		return "out of memory, or its libraries lie where nothing may run";
	return nullptr;
}

}

void video_module_from(const char *path)
{
	chosen_module = path;
}

record_writer *video_writer_open(record_format format, int fd, const record_size &size, std::string &error)
{
	if (!module) {
		std::string unknown_directory;
		std::vector<std::string> places = module_places(unknown_directory);
		std::string file, missing;
		for (const std::string &place : places) {
			struct stat found;
			if (place[0] != '/') {
				missing += (missing.empty() ? "" : ", ") + quote_name(place) + ": not an absolute path";
				continue;
			}
			if (stat(place.c_str(), &found) == 0) {
				file = place;
				break;
			}
			missing += (missing.empty() ? "" : ", ") + quote_name(place) + ": " + strerror(errno);
		}
		if (file.empty()) {
			if (!unknown_directory.empty())
				missing = "where quorla runs from is not known (" + unknown_directory + ")" +
					  (missing.empty() ? "" : "; " + missing);
			error = "quorla's video writer is missing (" + missing + ")";
			return nullptr;
		}
		std::string not_ours = not_a_module(file);
		if (!not_ours.empty()) {
			error = quote_name(file) + " is not quorla's video writer: " + not_ours;
			return nullptr;
		}
		module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (!module) {
			const char *reason = dlerror();
			std::string why = reason ? reason : "it cannot be loaded";
			if (const char *memory = memory_trouble(why))
				error = std::string("quorla's video writer cannot be loaded: ") + memory + " (" + why +
					")";
			else if (why.compare(0, file.size() + 1, file + ":") == 0)
				error = quote_name(file) + " is not quorla's video writer: " + why;
			else
				error = "video needs FFmpeg's libraries; install " QUORLA_VIDEO_PACKAGES " (" + why +
					")";
			return nullptr;
		}
	}
	auto *open = (video_module_open *)dlsym(module, VIDEO_MODULE_OPEN);
	if (!open) {
		const char *why = dlerror();
		error = std::string("the video writer loaded is not this quorla's: ") +
			(why ? why : VIDEO_MODULE_OPEN " is missing");
		return nullptr;
	}
	return open(format, fd, size, vga_colours, error);
}
