// Which file a name stands for, so that the program can tell that two of the
// files a run reads and writes are one: by the system's own identity of a
// file (POSIX's device and inode, Windows' volume and file index), or for a
// file not there yet by where it would be made.
#ifndef QUORLA_HOST_FILE_IDENTITY_H
#define QUORLA_HOST_FILE_IDENTITY_H

#include <stdint.h>

#include <string>

struct file_identity {
	bool regular = false;   // only a regular file is cut short by opening it to write
	uint64_t volume = 0, index = 0;
	std::string to_be;   // a file not there yet: its path from the root, its folder's links followed
};

// The file an output's path names, through any link.
file_identity output_identity(const char *path);

// The document's file: standard input for "-", else the file named.
file_identity document_identity(const char *name);

#endif
