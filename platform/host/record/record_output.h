// The file a recording goes to: written under a temporary name in the same
// directory and renamed over its own name only once it is complete, so that
// a break, a full disk or an error never leaves half a file under that name.
#ifndef QUORLA_HOST_RECORD_OUTPUT_H
#define QUORLA_HOST_RECORD_OUTPUT_H

#include <string>

class record_output {
public:
	// The temporary file is removed unless commit() has renamed it.
	~record_output();
	// Creates the temporary file next to path; false, with the reason in error, when
	// path cannot be written (a directory, a file not writable, a directory not writable).
	bool begin(const char *path, std::string &error);
	// The temporary file's name, for the writer to open.
	const std::string &temporary() const { return temp; }
	// Renames the complete temporary file to the final name; false, with error, when that failed.
	bool commit(std::string &error);
	// Removes the temporary file, unless commit() has renamed it.
	void discard();

private:
	std::string path, temp;
	bool pending = false;
};

#endif
