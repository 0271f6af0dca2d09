// Finds and loads the video writer module: beside the program (the build tree),
// else where the install puts it, relative to the program.
#include "video_module.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "palette.h"
#include "quote.h"

namespace {

std::string chosen_module;
// Loaded once and kept: the writers it makes run its code.
void *module = nullptr;

std::string program_directory()
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
	if (length <= 0)
		return ".";
	path[length] = 0;
	char *slash = strrchr(path, '/');
	return slash ? std::string(path, slash) : ".";
}

// The module's path: the one chosen, else the first of the places it may be that holds it.
std::string module_path()
{
	if (!chosen_module.empty())
		return chosen_module;
	std::string directory = program_directory();
	std::string places[] = {directory + "/" VIDEO_MODULE_FILE,
				directory + "/" QUORLA_VIDEO_MODULE_FROM_PROGRAM "/" VIDEO_MODULE_FILE};
	struct stat found;
	for (const std::string &place : places) {
		if (stat(place.c_str(), &found) == 0)
			return place;
	}
	return places[1];
}

}

void video_module_from(const char *path)
{
	chosen_module = path;
}

record_writer *video_writer_open(record_format format, const char *path, const record_size &size, std::string &error)
{
	if (!module) {
		std::string file = module_path();
		struct stat found;
		if (stat(file.c_str(), &found) != 0) {
			error = "quorla's video writer is missing (" + quote_name(file) + ": " + strerror(errno) + ")";
			return nullptr;
		}
		module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (!module) {
			const char *why = dlerror();
			error = std::string("video needs FFmpeg's libraries; install " QUORLA_VIDEO_PACKAGES " (") +
				(why ? why : "they cannot be loaded") + ")";
			return nullptr;
		}
	}
	auto *open = (video_module_open *)dlsym(module, VIDEO_MODULE_OPEN);
	if (!open) {
		const char *why = dlerror();
		error = std::string("quorla's video writer cannot be used: ") +
			(why ? why : VIDEO_MODULE_OPEN " is missing");
		return nullptr;
	}
	return open(format, path, size, vga_colours, error);
}
