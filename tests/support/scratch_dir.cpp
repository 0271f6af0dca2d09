#include "scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

scratch_dir::scratch_dir()
{
	char name[] = "/tmp/quorla-test-XXXXXX";
	path = mkdtemp(name);
	previous = std::filesystem::current_path();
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
