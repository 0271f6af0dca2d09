// The picture as the window shows it: the tall picture's colour indices grown
// with sharp dots to the 4:3 place in the middle of the window's client area,
// by the same dot-centre rule as every other output (picture_scale.h), into
// the rows of a DIB of the place's size that the window puts on screen as
// they are. No Win32 here: the window copies the rows into its DIB section.
#ifndef QUORLA_HOST_WINDOWS_GROWN_PICTURE_H
#define QUORLA_HOST_WINDOWS_GROWN_PICTURE_H

#include <stdint.h>

#include <vector>

#include "tall_picture.h"

struct picture_rect {
	int x, y, width, height;
};

// The 4:3 rectangle in the middle of a width by height area that the picture fills.
picture_rect picture_place_in(int width, int height);

// The client size the window opens at on a desktop whose work area is this
// size: the largest 4:3 size of whole-numbered scan line heights that leaves
// room around it, so that the rolling lines keep their shape; on a small
// desktop 720x540. The same sizes as the window on X.
picture_rect window_opening_client(int work_width, int work_height);

struct grown_picture {
	picture_rect place = {};
	int stride = 0;                 // bytes from one row of the DIB to the next: 4-byte aligned
	std::vector<int> columns;       // the picture's dot under each column of the place
	std::vector<int> lines;         // the picture's line under each line of the place
	std::vector<uint8_t> grown;     // the tall picture's lines at the place's width
	std::vector<uint8_t> rows;      // the DIB's rows, top first: place.height rows of stride bytes
	std::vector<int> shown_lines;   // the tall line each row shows; -1 unknown
	bool have_picture = false;
};

// Takes a client area of this size: the place is worked out anew and the next
// picture is taken whole. True when the place changed (the letterbox must be cleared).
bool grown_resize(grown_picture &view, int width, int height);

// Takes the tall picture as it changed since the one taken last: whole, by a
// roll (its lines moved up a row and only the bottom rows grown anew), or not
// at all; whole when the view has none yet.
void grown_take(grown_picture &view, const tall_picture &tall, picture_change change);

// Makes the DIB's rows show the picture that starts at this line of the tall
// picture. Returns the first and one past the last row that changed (equal when none did).
struct row_span {
	int first, end;
};
row_span grown_show(grown_picture &view, int first_line);

#endif
