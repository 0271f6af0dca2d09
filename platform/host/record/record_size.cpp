/*
 * Works out once which picture dot and line lies under each frame column and line, so that growing
 * a frame is only lookups and copies.
 */
#include "record_size.h"

#include <string.h>

#include "picture.h"
#include "picture_scale.h"

record_size record_size_of(int scale, bool aspect)
{
	record_size size;
	size.width = PICTURE_WIDTH * scale;
	// At scale 2 a frame is 1440 wide, and 1080 high with aspect or 800 without.
	size.height = (aspect ? PICTURE_WIDTH * 3 / 4 : PICTURE_HEIGHT) * scale;
	size.columns = picture_scale(size.width, PICTURE_WIDTH);
	size.lines = picture_scale(size.height, PICTURE_HEIGHT);
	return size;
}

void record_grow(const record_size &size, const uint8_t *picture, uint8_t *frame)
{
	// At scale 1 lines are copied unwidened, though aspect still repeats some to make 540 of 400.
	bool same_width = size.width == PICTURE_WIDTH;
	for (int y = 0; y < size.height; y++) {
		uint8_t *out = frame + (size_t)y * size.width;
		// A line that shows the same picture line as the one above is that line again.
		if (y > 0 && size.lines[y] == size.lines[y - 1]) {
			memcpy(out, out - size.width, size.width);
			continue;
		}
		const uint8_t *in = picture + (size_t)size.lines[y] * PICTURE_WIDTH;
		if (same_width) {
			memcpy(out, in, PICTURE_WIDTH);
		} else {
			for (int x = 0; x < size.width; x++)
				out[x] = in[size.columns[x]];
		}
	}
}
