#include "scratch_dir.h"

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <random>

scratch_dir::scratch_dir()
{
	// A name no other test has taken: the directory is made only where none was.
	std::random_device seed;
	std::filesystem::path made;
	do {
		char name[32];
		snprintf(name, sizeof name, "quorla-test-%08x", (unsigned)seed());
		made = std::filesystem::temp_directory_path() / name;
	} while (!std::filesystem::create_directory(made));
	path = made.generic_string();
	previous = std::filesystem::current_path().string();
	std::filesystem::current_path(path);
}

scratch_dir::~scratch_dir()
{
	std::filesystem::current_path(previous);
	std::filesystem::remove_all(path);
}

void scratch_dir::write(const std::string &name, const std::string &bytes) const
{
	std::ofstream(path + "/" + name, std::ios::binary) << bytes;
}
