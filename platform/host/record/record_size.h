// The size of a recording's frames and how they grow the 720x400 picture:
// by whole dots, and at 4:3 with lines repeated as the window repeats them.
#ifndef QUORLA_HOST_RECORD_SIZE_H
#define QUORLA_HOST_RECORD_SIZE_H

#include <stdint.h>

#include <vector>

#define RECORD_SCALE_MAX 4

struct record_size {
	int width, height;
	std::vector<int> columns;   // the picture's dot under each column of a frame
	std::vector<int> lines;     // the picture's line under each line of a frame
};

// Frames at scale (1 to RECORD_SCALE_MAX) whole dots a dot; with aspect, 4:3 (720x540 a scale).
record_size record_size_of(int scale, bool aspect);

// Grows a picture of palette indices (PICTURE_WIDTH by PICTURE_HEIGHT) to a frame of this size.
void record_grow(const record_size &size, const uint8_t *picture, uint8_t *frame);

#endif
