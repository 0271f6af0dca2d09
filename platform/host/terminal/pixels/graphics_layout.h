// Where the picture goes in a terminal that shows pixels: the largest 4:3
// area of whole cells that fits, in the middle.
#ifndef QUORLA_HOST_GRAPHICS_LAYOUT_H
#define QUORLA_HOST_GRAPHICS_LAYOUT_H

#include "graphics_probe.h"

// The cell size taken when the terminal tells no pixels: a common 8 by 16 cell.
#define GUESSED_CELL_WIDTH 8
#define GUESSED_CELL_HEIGHT 16

// The largest picture drawn: four times the window's 4:3 picture each way,
// which keeps each frame's work bounded however large the terminal says it is.
#define GRAPHICS_MOST_WIDTH 2880
#define GRAPHICS_MOST_HEIGHT 2160

struct graphics_area {
	int column = 0, row = 0;     // the top left cell, from 0
	int columns = 0, rows = 0;   // cells covered; 0 when nothing fits
	int width = 0, height = 0;   // pixels covered
};

// The largest area of whole cells, at most max_rows of the terminal's rows,
// whose pixels are nearest 4:3 and at most GRAPHICS_MOST_WIDTH by
// GRAPHICS_MOST_HEIGHT, centred in the terminal.
graphics_area graphics_fit(const terminal_size &size, int max_rows);

#endif
