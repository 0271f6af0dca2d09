#include "sixel_output.h"

#include <stdio.h>
#include <string.h>

#include "picture.h"

void sixel_take(sixel_picture &picture, const uint8_t *tall)
{
	picture.dots.resize((size_t)PICTURE_WIDTH * TALL_PICTURE_HEIGHT);
	uint32_t last = 0xFFFFFFFF;
	uint8_t last_number = 0;
	for (size_t dot = 0; dot < picture.dots.size(); dot++) {
		const uint8_t *p = tall + dot * 4;
		uint32_t colour = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
		// Neighbouring dots are mostly of one colour: look up only a change.
		if (colour != last) {
			last = colour;
			last_number = 0;
			for (uint8_t number = 0; number < 16; number++) {
				if (vga_colours[number] == colour) {
					last_number = number;
					break;
				}
			}
		}
		picture.dots[dot] = last_number;
	}
}

namespace {

// Appends count sixels of this pattern, repeated by count where that is shorter.
void sixel_run(std::string &out, int count, uint8_t pattern)
{
	char c = (char)('?' + pattern);
	if (count > 3) {
		char repeat[16];
		int length = snprintf(repeat, sizeof repeat, "!%d%c", count, c);
		out.append(repeat, (size_t)length);
	} else {
		out.append((size_t)count, c);
	}
}

}

void sixel_frame(std::string &out, sixel_picture &picture, int first_line, int width, int height)
{
	if (width <= 0 || height <= 0 || picture.dots.empty())
		return;
	char text[64];
	// Dots not drawn (below the last line, in the last band) are left as they are.
	int length = snprintf(text, sizeof text, "\033P0;1;0q\"1;1;%d;%d", width, height);
	out.append(text, (size_t)length);
	for (int number = 0; number < 16; number++) {
		uint32_t c = vga_colours[number];
		length = snprintf(text, sizeof text, "#%d;2;%d;%d;%d", number, (int)(((c >> 16) * 100 + 127) / 255),
				  (int)(((c >> 8 & 0xFF) * 100 + 127) / 255), (int)(((c & 0xFF) * 100 + 127) / 255));
		out.append(text, (size_t)length);
	}

	std::vector<int> &columns = picture.columns;
	columns.resize((size_t)width);
	for (int x = 0; x < width; x++)
		columns[(size_t)x] = (int)((long)x * PICTURE_WIDTH / width);
	std::vector<uint8_t> &patterns = picture.patterns;
	patterns.assign((size_t)16 * width, 0);

	for (int band = 0; band < height; band += 6) {
		int lines = height - band < 6 ? height - band : 6;
		uint16_t used = 0;
		int first[16], last[16];
		for (int i = 0; i < 16; i++) {
			first[i] = width;
			last[i] = -1;
		}
		for (int i = 0; i < lines; i++) {
			int source = first_line + (int)((long)(band + i) * PICTURE_HEIGHT / height);
			const uint8_t *dots = picture.dots.data() + (size_t)source * PICTURE_WIDTH;
			uint8_t bit = (uint8_t)(1 << i);
			int previous = -1;
			for (int x = 0; x < width; x++) {
				int number = dots[columns[(size_t)x]];
				patterns[(size_t)number * width + x] |= bit;
				// Runs of one colour along a line mark each end once.
				if (number != previous) {
					if (x < first[number])
						first[number] = x;
					if (previous >= 0 && x - 1 > last[previous])
						last[previous] = x - 1;
					previous = number;
				}
			}
			if (width - 1 > last[previous])
				last[previous] = width - 1;
		}
		for (int number = 0; number < 16; number++) {
			if (last[number] >= 0)
				used |= (uint16_t)(1 << number);
		}
		bool first_colour = true;
		for (int number = 0; number < 16; number++) {
			if (!(used & (1 << number)))
				continue;
			if (!first_colour)
				out += '$';
			first_colour = false;
			length = snprintf(text, sizeof text, "#%d", number);
			out.append(text, (size_t)length);
			uint8_t *row = patterns.data() + (size_t)number * width;
			if (first[number] > 0)
				sixel_run(out, first[number], 0);
			int x = first[number];
			while (x <= last[number]) {
				uint8_t pattern = row[x];
				int run = 1;
				while (x + run <= last[number] && row[x + run] == pattern)
					run++;
				sixel_run(out, run, pattern);
				x += run;
			}
			memset(row, 0, (size_t)width);
		}
		out += '-';
	}
	out += "\033\\";
}
