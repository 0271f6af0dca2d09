// The file a recording goes to, through the one file replacement of quorla's
// outputs (replace_file.h): it takes its name only once it is complete, so
// that a break, a full disk or an error never leaves half a file under it.
#ifndef QUORLA_HOST_RECORD_OUTPUT_H
#define QUORLA_HOST_RECORD_OUTPUT_H

#include <string>

#include "replace_file.h"

class record_output {
public:
	// The temporary file is removed unless commit() has renamed it.
	~record_output();
	// Makes the temporary file for path; false, with the reason in error, when
	// path cannot be written (a directory, a file not writable, a directory not
	// writable, a symbolic link to nothing).
	bool begin(const char *path, std::string &error);
	// A name that opens the temporary file, for the writer to open.
	const std::string &temporary() const { return temp; }
	// The temporary file, open to read and write (a device or a descriptor named: as it is open).
	int descriptor() const { return file.descriptor(); }
	// Gives the complete file its name; false, with error, when that failed.
	bool commit(std::string &error);
	// Removes the temporary file, unless commit() has named it.
	void discard();

private:
	replace_file file;
	std::string temp;
};

#endif
