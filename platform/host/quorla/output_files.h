// The files a run writes (the trace, an export, a recording), checked before
// any is opened: none may be the document or another of them, which opening
// it would cut short before it is read, and none may stand for a standard
// descriptor that was closed at start.
#ifndef QUORLA_HOST_OUTPUT_FILES_H
#define QUORLA_HOST_OUTPUT_FILES_H

#include "exit_status.h"
#include "options.h"
#include "standard_descriptors.h"

// Refuses, with a message naming both, an output that is the same file
// (device and inode) as the document or another output; and output to a
// standard descriptor closed at start, as a write error.
step_result check_output_files(const settings &s, const standard_descriptors &held);

#endif
