// A scratch directory for a test's files, made the current one for its life.
#ifndef QUORLA_TESTS_SCRATCH_DIR_H
#define QUORLA_TESTS_SCRATCH_DIR_H

#include <string>

// A scratch directory made the current one for a test's life, and removed after.
class scratch_dir {
public:
	scratch_dir();
	~scratch_dir();
	void write(const std::string &name, const std::string &bytes) const;
	std::string path;

private:
	std::string previous;
};

#endif
