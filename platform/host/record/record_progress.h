// The progress bar of a recording, on a terminal: frames written, the share of
// the document read, and the speed against the VGA's real time.
#ifndef QUORLA_HOST_RECORD_PROGRESS_H
#define QUORLA_HOST_RECORD_PROGRESS_H

#include <stdint.h>
#include <stdio.h>

#include <string>

class record_progress {
public:
	record_progress(FILE *terminal, const char *path);
	// A frame is written: redraws the bar, at most a few times a second.
	void frame(uint64_t frames, uint64_t document_read, uint64_t document_size);
	// Clears the bar's line.
	void end();

private:
	FILE *terminal;
	std::string name;
	double start = 0, shown = 0;
};

#endif
