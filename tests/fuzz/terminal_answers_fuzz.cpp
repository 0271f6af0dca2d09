// A terminal's answers to the probe are outside input: any bytes must parse
// without fault, hand back no more than came, and give a size and a picture
// area within what a screen can be, however large the numbers told. The
// first 8 bytes give the window size the terminal reports.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "graphics_layout.h"
#include "graphics_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	uint16_t window[4] = {80, 25, 0, 0};   // columns, rows, x and y pixels, as TIOCGWINSZ gives them
	if (size >= sizeof window) {
		memcpy(window, data, sizeof window);
		data += sizeof window;
		size -= sizeof window;
	}
	std::string typed;
	graphics_answers answers = graphics_parse_answers(data, size, &typed);
	if (typed.size() > size)
		abort();
	if (answers.area_width < 0 || answers.area_height < 0 || answers.cell_width < 0 || answers.cell_height < 0)
		abort();

	terminal_size told = graphics_size(window[0], window[1], window[2], window[3], answers);
	if (told.width < 0 || told.width > TERMINAL_MOST_PIXELS || told.height < 0 ||
	    told.height > TERMINAL_MOST_PIXELS)
		abort();
	for (int max_rows : {told.rows, told.rows - 1}) {
		graphics_area area = graphics_fit(told, max_rows);
		if (area.rows == 0)
			continue;
		if (area.width > GRAPHICS_MOST_WIDTH || area.height > GRAPHICS_MOST_HEIGHT)
			abort();
		if (area.column < 0 || area.row < 0 || area.column + area.columns > told.columns ||
		    area.row + area.rows > max_rows)
			abort();
	}
	return 0;
}
