/*
 * Counts candidate heights down from the row limit and centres the first whose 4:3 width fits the
 * terminal and the pixel caps.
 */
#include "graphics_layout.h"

#include <stdint.h>

graphics_area graphics_fit(const terminal_size &size, int max_rows)
{
	graphics_area area;
	if (size.columns <= 0 || size.rows <= 0 || max_rows <= 0)
		return area;
	if (max_rows > size.rows)
		max_rows = size.rows;
	int cell_width = GUESSED_CELL_WIDTH, cell_height = GUESSED_CELL_HEIGHT;
	if (size.width > 0 && size.height > 0) {
		cell_width = size.width / size.columns;
		cell_height = size.height / size.rows;
	}
	// Fewer pixels than cells divide down to 0, and a zero width would be a divisor below.
	if (cell_width <= 0 || cell_height <= 0)
		return area;
	// The height sets the width; the tallest area whose width still fits wins.
	for (int rows = max_rows; rows > 0; rows--) {
		// With 8 by 16 cells, 25 rows are 400 high, giving 3224 / 48 = 67 columns.
		int64_t height = (int64_t)rows * cell_height;
		// The nearest whole cell.
		int64_t columns = (height * 4 * 2 + 3 * (int64_t)cell_width) / (3 * (int64_t)cell_width * 2);
		if (columns < 1)
			columns = 1;
		if (columns > size.columns || height > GRAPHICS_MOST_HEIGHT ||
		    columns * cell_width > GRAPHICS_MOST_WIDTH)
			continue;
		area.columns = (int)columns;
		area.rows = rows;
		break;
	}
	if (area.rows == 0)
		return area;
	area.width = area.columns * cell_width;
	area.height = area.rows * cell_height;
	area.column = (size.columns - area.columns) / 2;
	// Centred within max_rows, so the rows below that limit stay uncovered.
	area.row = (max_rows - area.rows) / 2;
	return area;
}
