#include "sixel_output.h"

#include <string.h>

#include "picture.h"
#include "picture_scale.h"

#define SIXEL_BAND 6
// The longest a run may write: "!", the digits of the widest image, the sixel.
#define RUN_CHARS 12

namespace {

// Writes n in decimal at p and returns the end: printf's cost was most of a frame's.
char *put_number(char *p, unsigned n)
{
	char digits[10];
	int count = 0;
	do {
		digits[count++] = (char)('0' + n % 10);
		n /= 10;
	} while (n != 0);
	while (count > 0)
		*p++ = digits[--count];
	return p;
}

// Writes count sixels of this pattern, repeated by count where that is shorter.
char *put_run(char *p, unsigned count, uint8_t pattern)
{
	char c = (char)('?' + pattern);
	if (count > 3) {
		*p++ = '!';
		p = put_number(p, count);
		*p++ = c;
	} else {
		while (count-- > 0)
			*p++ = c;
	}
	return p;
}

// Makes the encoder's maps those of a width by height image.
void size_maps(sixel_encoder &encoder, int width, int height)
{
	if (encoder.width == width && encoder.height == height)
		return;
	encoder.width = width;
	encoder.height = height;
	encoder.lines = picture_scale(height, PICTURE_HEIGHT);
	// Neighbouring dots of a grown image show one dot of the picture: each is looked at once.
	std::vector<int> columns = picture_scale(width, PICTURE_WIDTH);
	encoder.sources.clear();
	encoder.repeats.clear();
	for (int x = 0; x < width; x++) {
		if (x > 0 && columns[(size_t)x] == columns[(size_t)x - 1]) {
			encoder.repeats.back()++;
		} else {
			encoder.sources.push_back(columns[(size_t)x]);
			encoder.repeats.push_back(1);
		}
	}
	encoder.patterns.assign((size_t)16 * encoder.sources.size(), 0);
}

// Makes room for need more characters after p in the encoder's text, and returns where p is then.
char *room(sixel_encoder &encoder, char *p, size_t need)
{
	size_t used = (size_t)(p - encoder.text.data());
	if (used + need > encoder.text.size())
		encoder.text.resize(2 * (used + need));
	return encoder.text.data() + used;
}

// Writes the band's sixels of one colour, from the first dot it shows to the last, and clears them.
char *put_colour(char *p, uint8_t *row, const int *repeats, size_t count)
{
	size_t end = count;
	while (end > 0 && row[end - 1] == 0)
		end--;
	size_t i = 0;
	while (i < end) {
		uint8_t pattern = row[i];
		unsigned run = 0;
		for (; i < end && row[i] == pattern; i++)
			run += (unsigned)repeats[i];
		p = put_run(p, run, pattern);
	}
	memset(row, 0, end);
	return p;
}

}

void sixel_frame(std::string &out, sixel_encoder &encoder, const uint8_t *tall, int first_line, int width,
		 int height)
{
	if (width <= 0 || height <= 0)
		return;
	size_maps(encoder, width, height);
	// The header and palette, then per band and colour the separators and a run of every dot at most.
	char *p = room(encoder, encoder.text.data(), 64 + 16 * 20);
	// Dots not drawn (below the last line, in the last band) are left as they are.
	memcpy(p, "\033P0;1;0q\"1;1;", 13);
	p = put_number(p + 13, (unsigned)width);
	*p++ = ';';
	p = put_number(p, (unsigned)height);
	for (unsigned number = 0; number < 16; number++) {
		uint32_t c = vga_colours[number];
		*p++ = '#';
		p = put_number(p, number);
		memcpy(p, ";2;", 3);
		p = put_number(p + 3, ((c >> 16) * 100 + 127) / 255);
		*p++ = ';';
		p = put_number(p, ((c >> 8 & 0xFF) * 100 + 127) / 255);
		*p++ = ';';
		p = put_number(p, ((c & 0xFF) * 100 + 127) / 255);
	}

	size_t count = encoder.sources.size();
	const int *sources = encoder.sources.data(), *repeats = encoder.repeats.data();
	uint8_t *patterns = encoder.patterns.data();
	for (int band = 0; band < height; band += SIXEL_BAND) {
		int lines = height - band < SIXEL_BAND ? height - band : SIXEL_BAND;
		unsigned used = 0;
		for (int i = 0; i < lines;) {
			// Lines of the band that show one line of the picture are its sixels' bits together.
			int source = encoder.lines[(size_t)(band + i)];
			uint8_t bits = 0;
			for (; i < lines && encoder.lines[(size_t)(band + i)] == source; i++)
				bits |= (uint8_t)(1 << i);
			const uint8_t *dots = tall + (size_t)(first_line + source) * PICTURE_WIDTH;
			for (size_t k = 0; k < count; k++) {
				uint8_t number = dots[sources[k]];
				patterns[number * count + k] |= bits;
				used |= 1u << number;
			}
		}
		bool first_colour = true;
		for (unsigned number = 0; number < 16; number++) {
			if (!(used & (1u << number)))
				continue;
			p = room(encoder, p, 8 + RUN_CHARS * count);
			if (!first_colour)
				*p++ = '$';
			first_colour = false;
			*p++ = '#';
			p = put_number(p, number);
			p = put_colour(p, patterns + number * count, repeats, count);
		}
		p = room(encoder, p, 3);
		*p++ = '-';
	}
	memcpy(p, "\033\\", 2);
	p += 2;
	out.append(encoder.text.data(), (size_t)(p - encoder.text.data()));
}
