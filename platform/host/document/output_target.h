// What a name given to write to names: one of quorla's own descriptors, a
// device or a pipe to write straight, or a file (new or existing) to replace,
// its symbolic links followed to the file they name.
#ifndef QUORLA_HOST_OUTPUT_TARGET_H
#define QUORLA_HOST_OUTPUT_TARGET_H

#include <sys/stat.h>

#include <string>

#include "exit_status.h"

enum output_kind {
	OUTPUT_DESCRIPTOR,   // /dev/stdout, /dev/fd/N, /proc/self/fd/N, ...: written to that descriptor
	OUTPUT_STRAIGHT,     // a device, a FIFO or a socket: opened and written, never replaced
	OUTPUT_FILE,         // a regular file, or none yet: replaced once complete
};

struct output_target {
	output_kind kind = OUTPUT_FILE;
	int descriptor = -1;   // OUTPUT_DESCRIPTOR: which of the process's own
	std::string path;      // what to open or replace: the name with its links followed
	bool exists = false;   // OUTPUT_FILE: a file is there now, as existing tells
	struct stat existing = {};
};

// The descriptor of this process that name stands for (/dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, or the same
// folders by any other way there); -1 when it names none.
int own_descriptor(const std::string &name);

// What name names, for writing. A symbolic link that points nowhere, a loop of
// links and a directory are refused: status EXIT_SETTINGS, the message the
// name quoted and why.
step_result output_target_of(const char *name, output_target &target);

#endif
