// The picture as sixel images: each frame the 400 lines at its preset row
// scan, grown or shrunk to the area with whole dots, in the 16 VGA colours.
#ifndef QUORLA_HOST_SIXEL_OUTPUT_H
#define QUORLA_HOST_SIXEL_OUTPUT_H

#include <stdint.h>

#include <string>
#include <vector>

// The tall picture with each dot as the number of its VGA colour.
struct sixel_picture {
	std::vector<uint8_t> dots;   // TALL_PICTURE_HEIGHT lines of PICTURE_WIDTH colour numbers
	// Room for a frame as it is made: the picture's column of each dot, and a
	// band's sixel of each colour at each column.
	std::vector<int> columns;
	std::vector<uint8_t> patterns;
};

// Takes a tall picture of red, green, blue and alpha dots; a dot of no VGA colour becomes black.
void sixel_take(sixel_picture &picture, const uint8_t *tall);

// Appends one sixel image, width by height dots, of the picture's lines first_line
// to first_line + PICTURE_HEIGHT - 1, each dot of it the nearest dot of those lines.
void sixel_frame(std::string &out, sixel_picture &picture, int first_line, int width, int height);

#endif
