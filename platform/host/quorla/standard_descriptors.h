// Standard input, output and error as quorla found them at start: a closed
// one is held open on /dev/null so that no file opened later takes its
// number, and remembered, so that output meant for it still fails as a write
// to a closed descriptor does.
#ifndef QUORLA_HOST_STANDARD_DESCRIPTORS_H
#define QUORLA_HOST_STANDARD_DESCRIPTORS_H

#include "exit_status.h"

struct standard_descriptors {
	bool closed[3] = {false, false, false};   // descriptors 0, 1 and 2 as they were at start
};

// Opens /dev/null on each of descriptors 0 to 2 that is closed, and says which were.
standard_descriptors hold_standard_descriptors();

// Refuses output to a name that stands for a standard descriptor that was
// closed at start (/dev/stdout, /dev/fd/2, a link to one, ...): the write
// error a closed descriptor gives.
step_result check_not_closed(const standard_descriptors &held, const char *path);

// Writes standard output out, as coreutils ends: a failure, or standard
// output closed at start, is a write error.
step_result finish_standard_output(const standard_descriptors &held);

#endif
