#include "sixel_output.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "byte_lanes.h"
#include "picture.h"
#include "picture_scale.h"

#define SIXEL_BAND 6
// The longest a run may write: "!", the digits of the widest image, the sixel.
#define RUN_CHARS 12
#define WORD 8
#define VECTOR 16
// The fewest dots a piece of a line has on average, for the pieces to be copied whole.
#define PIECE_SHORTEST 8
// The most colours of a line kept as a bit a dot for each.
#define SIXEL_PLANES 4
// How far past a row's last pattern it is read.
#define PATTERNS_AHEAD 32

namespace {

// Writes n in decimal at p and returns the end: printf's cost was most of a
// frame's. Most numbers are counts of a run, under 1000: taken two digits at a time.
char *put_number(char *p, unsigned n)
{
	static const char pairs[] =
		"00010203040506070809101112131415161718192021222324252627282930313233343536373839"
		"40414243444546474849505152535455565758596061626364656667686970717273747576777879"
		"8081828384858687888990919293949596979899";
	if (n < 10) {
		*p = (char)('0' + n);
		return p + 1;
	}
	if (n < 100) {
		memcpy(p, pairs + 2 * n, 2);
		return p + 2;
	}
	if (n < 1000) {
		*p = (char)('0' + n / 100);
		memcpy(p + 1, pairs + 2 * (n % 100), 2);
		return p + 3;
	}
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
		return p;
	}
	// Most runs of text are this short: three written whatever the count, as there is room for them.
	p[0] = p[1] = p[2] = c;
	return p + count;
}

// The VGA colour in this register: the background's and colour 0's trade places.
unsigned register_colour(unsigned number, unsigned background)
{
	return number == background ? 0 : number == 0 ? background : number;
}

// Copies length bytes from from to to, a word at a time where there are
// eight to 63: such pieces are common, and a call to memcpy costs more than their copy.
void copy_piece(uint8_t *to, const uint8_t *from, size_t length)
{
	if (length >= 8 * WORD) {
		memcpy(to, from, length);
		return;
	}
	if (length < WORD) {
		for (size_t i = 0; i < length; i++)
			to[i] = from[i];
		return;
	}
	for (size_t i = 0; i + WORD < length; i += WORD)
		memcpy(to + i, from + i, WORD);
	// The last word ends where the piece does, over what the one before it copied.
	memcpy(to + length - WORD, from + length - WORD, WORD);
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
	encoder.starts.clear();
	for (int x = 0; x < width; x++) {
		if (x == 0 || columns[(size_t)x] != columns[(size_t)x - 1]) {
			encoder.sources.push_back(columns[(size_t)x]);
			encoder.starts.push_back(x);
		}
	}
	encoder.starts.push_back(width);
	// Dots shown side by side that come from side by side in the picture are copied in one go.
	encoder.pieces.clear();
	for (size_t k = 0; k < encoder.sources.size(); k++) {
		if (k == 0 || encoder.sources[k] != encoder.sources[k - 1] + 1)
			encoder.pieces.push_back({k, (size_t)encoder.sources[k], 0});
		encoder.pieces.back().length++;
	}
	// Whole vectors of dots: those past the last are of no colour, so no colour's sixels show there.
	encoder.stride = (encoder.sources.size() + VECTOR - 1) / VECTOR * VECTOR;
	encoder.sampled.assign(TALL_PICTURE_HEIGHT * encoder.stride, 0xFF);
	encoder.sampled_bits.assign(TALL_PICTURE_HEIGHT * SIXEL_PLANES * encoder.stride / 8, 0);
	encoder.sampled_form.assign(TALL_PICTURE_HEIGHT, 0);
	// Room for reading a row's patterns 17 on from any of them.
	encoder.patterns.assign(encoder.stride + PATTERNS_AHEAD, 0);
}

typedef byte_lanes dot_vector;
static_assert(sizeof(dot_vector) == VECTOR, "a vector of dots is sixteen bytes");
typedef uint64_t word_pair __attribute__((vector_size(VECTOR)));

// A vector of this byte in every place.
dot_vector all(uint8_t value)
{
	dot_vector v;
	memset(&v, value, sizeof v);
	return v;
}

// How a line's sampled dots are kept.
enum sampled_form {
	SAMPLED_NONE,     // not taken yet
	SAMPLED_ONE,      // every dot of the line's one colour
	SAMPLED_PLANES,   // of a few colours, a bit a dot for each, in the order of their numbers
	SAMPLED_DOTS,     // of more colours, a byte a dot
};

// One line of the picture that a band's lines show, as the band reads it.
struct band_group {
	uint8_t bits;          // the band's lines that show it
	uint8_t form;          // a sampled_form
	unsigned colours;      // a bit for each colour it shows
	const uint8_t *dots;   // its bytes (SAMPLED_DOTS) or its first colour's bits (SAMPLED_PLANES)
};

// Each byte's eight bits as eight bytes, the lowest bit first: 0xFF where set.
struct bit_bytes {
	uint8_t bytes[256][8];
	bit_bytes()
	{
		for (int value = 0; value < 256; value++)
			for (int bit = 0; bit < 8; bit++)
				bytes[value][bit] = value >> bit & 1 ? 0xFF : 0;
	}
};

// Makes row the band's sixels of one colour: at each dot, the bits of the
// groups of lines whose dot there is of that colour.
void colour_sixels(uint8_t *row, const band_group *groups, int group_count, size_t stride, uint8_t colour)
{
	static const bit_bytes spread;
	dot_vector wanted = all(colour), every = all(0);
	// The groups that show the colour at some dots, apart by how they are kept.
	const uint8_t *dots[SIXEL_BAND], *bits[SIXEL_BAND];
	dot_vector dot_bits[SIXEL_BAND], bit_bits[SIXEL_BAND];
	int dot_groups = 0, bit_groups = 0;
	for (int g = 0; g < group_count; g++) {
		const band_group &group = groups[g];
		if (!(group.colours >> colour & 1))
			continue;
		if (group.form == SAMPLED_ONE) {
			every |= all(group.bits);
		} else if (group.form == SAMPLED_PLANES) {
			// The colour's plane follows those of the line's lower colours.
			unsigned before = (unsigned)__builtin_popcount(group.colours & ((1u << colour) - 1));
			bits[bit_groups] = group.dots + before * (stride / 8);
			bit_bits[bit_groups++] = all(group.bits);
		} else {
			dots[dot_groups] = group.dots;
			dot_bits[dot_groups++] = all(group.bits);
		}
	}
	for (size_t k = 0; k < stride; k += VECTOR) {
		dot_vector sixels = every;
		for (int g = 0; g < bit_groups; g++) {
			uint64_t low, high;
			memcpy(&low, spread.bytes[bits[g][k / 8]], 8);
			memcpy(&high, spread.bytes[bits[g][k / 8 + 1]], 8);
			// Put together in registers: through memory, the wide load would wait on the narrow stores.
			word_pair set = {low, high};
			sixels |= (dot_vector)set & bit_bits[g];
		}
		for (int g = 0; g < dot_groups; g++) {
			dot_vector line;
			memcpy(&line, dots[g] + k, sizeof line);
			sixels |= (dot_vector)(line == wanted) & dot_bits[g];
		}
		memcpy(row + k, &sixels, sizeof sixels);
	}
}

// Makes room for need more characters after p in the encoder's text, and returns where p is then.
char *room(sixel_encoder &encoder, char *p, size_t need)
{
	size_t used = (size_t)(p - encoder.text.data());
	if (used + need > encoder.text.size())
		encoder.text.resize(2 * (used + need));
	return encoder.text.data() + used;
}

// The first of the patterns from i on that differs from row[i], or end.
size_t run_end(const uint8_t *row, size_t i, size_t end)
{
	uint8_t pattern = row[i];
	uint64_t same = pattern * 0x0101010101010101ull;
	// Long runs (blank lines, the background around the text) are looked at a word at a time.
	for (i++; i + WORD <= end; i += WORD) {
		uint64_t word;
		memcpy(&word, row + i, WORD);
		if (word != same)
			return i + (size_t)__builtin_ctzll(word ^ same) / 8;
	}
	while (i < end && row[i] == pattern)
		i++;
	return i;
}

// A bit for each of the sixteen places where a and b hold the same byte, bit i for place i.
unsigned same_bytes(dot_vector a, dot_vector b)
{
	return lane_bits((dot_vector)(a == b));
}

// How many of the patterns from i on, at most 13, come before a run of four
// or more of one pattern: those are written as they are. The row is read 17
// patterns on, past its end.
size_t plain_patterns(const uint8_t *row, size_t i)
{
	dot_vector here, next;
	memcpy(&here, row + i, sizeof here);
	memcpy(&next, row + i + 1, sizeof next);
	// Bit k: the pattern at i + k is the one after it too.
	unsigned same = same_bytes(here, next);
	// Bit k: a run of four or more starts at i + k; known for k up to 13.
	unsigned long_runs = (same & same >> 1 & same >> 2) | 1u << 13;
	return (size_t)__builtin_ctz(long_runs);
}

// Writes the band's sixels of one colour, from the first dot to end, the one after the last it shows.
char *put_colour(char *p, const uint8_t *row, const int *starts, size_t end, bool dot_each)
{
	size_t i = 0;
	while (i < end) {
		// Where each pattern is one dot, text (short runs, most of a band) goes out 13 patterns at a time.
		if (dot_each) {
			size_t plain = plain_patterns(row, i);
			if (plain > end - i)
				plain = end - i;
			if (plain > 0) {
				uint64_t chars[2];
				memcpy(chars, row + i, sizeof chars);
				// A pattern is at most 63: adding '?' to each byte carries into none.
				chars[0] += 0x3F3F3F3F3F3F3F3Full;
				chars[1] += 0x3F3F3F3F3F3F3F3Full;
				memcpy(p, chars, sizeof chars);
				p += plain;
				i += plain;
				continue;
			}
		}
		size_t next = run_end(row, i, end);
		p = put_run(p, (unsigned)(starts[next] - starts[i]), row[i]);
		i = next;
	}
	return p;
}

// Samples a line of the picture's dots into to, the dots of the image's size.
void sample_line(const sixel_encoder &encoder, const uint8_t *dots, uint8_t *to)
{
	size_t count = encoder.sources.size();
	// Short pieces (a picture shrunk by much) cost more copied than taken a dot at a time.
	if (encoder.pieces.size() * PIECE_SHORTEST <= count) {
		for (const sixel_piece &piece : encoder.pieces)
			copy_piece(to + piece.at, dots + piece.from, piece.length);
	} else {
		for (size_t k = 0; k < count; k++)
			to[k] = dots[encoder.sources[k]];
	}
}

// Makes planes a bit for each of the sampled dots for each of these colours
// in turn, set where the dot is of that colour.
void take_planes(const uint8_t *sampled, size_t stride, unsigned colours, uint8_t *planes)
{
	for (unsigned number = 0; number < 16; number++) {
		if (!(colours >> number & 1))
			continue;
		dot_vector wanted = all((uint8_t)number);
		for (size_t k = 0; k < stride; k += VECTOR) {
			dot_vector dots;
			memcpy(&dots, sampled + k, sizeof dots);
			unsigned set = same_bytes(dots, wanted);
			planes[k / 8] = (uint8_t)set;
			planes[k / 8 + 1] = (uint8_t)(set >> 8);
		}
		planes += stride / 8;
	}
}

}

uint8_t sixel_take_picture(sixel_encoder &encoder, const uint8_t *tall, int rolls)
{
	const size_t lines = TALL_PICTURE_HEIGHT;
	size_t kept = 0;
	if (encoder.line_counts.size() != lines * 16) {
		encoder.line_counts.assign(lines * 16, 0);
		encoder.line_colours.assign(lines, 0);
	} else if (rolls == 0) {
		kept = lines;
	} else if (rolls > 0 && rolls < TALL_PICTURE_ROWS - ROLL_NEW_ROWS + 1) {
		// The lines of the rows that stayed moved up: what was counted of them moves with them.
		size_t moved = (size_t)rolls * VGA_ROW_SCANS;
		kept = lines - (size_t)(ROLL_NEW_ROWS - 1 + rolls) * VGA_ROW_SCANS;
		memmove(encoder.line_counts.data(), encoder.line_counts.data() + moved * 16,
			kept * 16 * sizeof(uint16_t));
		memmove(encoder.line_colours.data(), encoder.line_colours.data() + moved, kept * sizeof(uint16_t));
	}
	// The dots sampled of the lines that stayed stay; the slots of the others are for their new lines.
	if (encoder.sampled_form.size() == lines) {
		if (kept == 0)
			std::fill(encoder.sampled_form.begin(), encoder.sampled_form.end(), SAMPLED_NONE);
		else if (kept < lines)
			encoder.sampled_top = (encoder.sampled_top + (size_t)rolls * VGA_ROW_SCANS) % lines;
		for (size_t line = kept; line < lines; line++)
			encoder.sampled_form[(encoder.sampled_top + line) % lines] = SAMPLED_NONE;
	}
	for (size_t line = kept; line < lines; line++) {
		const uint8_t *dots = tall + line * PICTURE_WIDTH;
		// Two counts, so that neighbouring dots of one colour do not wait on each other's increments.
		uint16_t counts[2][16] = {};
		for (size_t i = 0; i < PICTURE_WIDTH; i += 2) {
			counts[0][dots[i] & 15]++;
			counts[1][dots[i + 1] & 15]++;
		}
		uint16_t *line_counts = encoder.line_counts.data() + line * 16;
		uint16_t colours = 0;
		for (int number = 0; number < 16; number++) {
			line_counts[number] = (uint16_t)(counts[0][number] + counts[1][number]);
			if (line_counts[number] != 0)
				colours |= (uint16_t)(1u << number);
		}
		encoder.line_colours[line] = colours;
	}
	uint32_t totals[16] = {};
	for (size_t line = 0; line < lines; line++)
		for (int number = 0; number < 16; number++)
			totals[number] += encoder.line_counts[line * 16 + (size_t)number];
	uint8_t most = 0;
	for (uint8_t number = 1; number < 16; number++)
		if (totals[number] > totals[most])
			most = number;
	return most;
}

void sixel_frame(std::string &out, sixel_encoder &encoder, const uint8_t *tall, int first_line, int width, int height,
		 uint8_t background)
{
	if (width <= 0 || height <= 0)
		return;
	bool filled = background < 16;
	if (!filled)
		background = 0;   // registers as the colours' own numbers
	// An encoder never given a picture takes this one, rather than read colours it has not counted.
	if (encoder.line_colours.size() != TALL_PICTURE_HEIGHT)
		sixel_take_picture(encoder, tall, -1);
	size_maps(encoder, width, height);
	// The header and palette, then per band and colour the separators and a run of every dot at most.
	char *p = room(encoder, encoder.text.data(), 64 + 16 * 20);
	// A filled image is filled with register 0 over its whole size, so the background's own dots need no sixels.
	memcpy(p, filled ? "\033P0;0;0q\"1;1;" : "\033P0;1;0q\"1;1;", 13);
	p = put_number(p + 13, (unsigned)width);
	*p++ = ';';
	p = put_number(p, (unsigned)height);
	for (unsigned number = 0; number < 16; number++) {
		uint32_t c = vga_colours[register_colour(number, background)];
		*p++ = '#';
		p = put_number(p, number);
		memcpy(p, ";2;", 3);
		p = put_number(p + 3, ((c >> 16) * 100 + 127) / 255);
		*p++ = ';';
		p = put_number(p, ((c >> 8 & 0xFF) * 100 + 127) / 255);
		*p++ = ';';
		p = put_number(p, ((c & 0xFF) * 100 + 127) / 255);
	}

	size_t count = encoder.sources.size(), stride = encoder.stride;
	const int *starts = encoder.starts.data();
	uint8_t *row = encoder.patterns.data();
	for (int band = 0; band < height; band += SIXEL_BAND) {
		int lines = height - band < SIXEL_BAND ? height - band : SIXEL_BAND;
		// The band's lines as groups that show one line of the picture, each group's dots taken once.
		band_group band_groups[SIXEL_BAND];
		unsigned seen = 0;   // a bit for each colour the band's lines of the picture show
		int groups = 0;
		for (int i = 0; i < lines; groups++) {
			int source = encoder.lines[(size_t)(band + i)];
			band_group &group = band_groups[groups];
			group.bits = 0;
			for (; i < lines && encoder.lines[(size_t)(band + i)] == source; i++)
				group.bits |= (uint8_t)(1 << i);
			size_t line = (size_t)(first_line + source);
			unsigned colours = encoder.line_colours[line];
			seen |= colours;
			group.colours = colours;
			size_t slot = (encoder.sampled_top + line) % TALL_PICTURE_HEIGHT;
			uint8_t *to = encoder.sampled.data() + slot * stride;
			uint8_t *to_planes = encoder.sampled_bits.data() + slot * SIXEL_PLANES * (stride / 8);
			uint8_t &form = encoder.sampled_form[slot];
			if (form == SAMPLED_NONE) {
				int kinds = __builtin_popcount(colours);
				form = kinds <= 1 ? SAMPLED_ONE : kinds <= SIXEL_PLANES ? SAMPLED_PLANES : SAMPLED_DOTS;
				// A line of one colour needs none of its dots: the colour is every one of them.
				if (form != SAMPLED_ONE)
					sample_line(encoder, tall + line * PICTURE_WIDTH, to);
				if (form == SAMPLED_PLANES)
					take_planes(to, stride, colours, to_planes);
			}
			group.form = form;
			group.dots = form == SAMPLED_PLANES ? to_planes : to;
		}
		bool first_colour = true;
		for (uint8_t number = 0; number < 16; number++) {
			if (!(seen >> number & 1) || (filled && number == background))
				continue;
			colour_sixels(row, band_groups, groups, stride, number);
			size_t end = count;
			while (end > 0 && row[end - 1] == 0)
				end--;
			// A shrunk image may leave out every dot of a colour its lines show.
			if (end == 0)
				continue;
			p = room(encoder, p, 8 + RUN_CHARS * count);
			if (!first_colour)
				*p++ = '$';
			first_colour = false;
			*p++ = '#';
			p = put_number(p, register_colour(number, background));
			p = put_colour(p, row, starts, end, count == (size_t)width);
		}
		p = room(encoder, p, 3);
		*p++ = '-';
	}
	memcpy(p, "\033\\", 2);
	p += 2;
	out.append(encoder.text.data(), (size_t)(p - encoder.text.data()));
}

namespace {

class sixel : public pixel_canvas {
public:
	explicit sixel(bool fill) : fill(fill) {}
	// An image that reached the last row would scroll the screen at its end.
	int usable_rows(int rows) const override { return rows - 1; }
	bool frame(std::string &out, const uint8_t *tall, int rolls, const graphics_area &area, int line) override
	{
		// Counted again only where the picture has changed: a roll a scan line a frame mostly moves it.
		if (rolls != 0 || !taken) {
			uint8_t most = sixel_take_picture(encoder, tall, taken ? rolls : -1);
			background = fill ? most : SIXEL_NO_FILL;
			taken = true;
		}
		char move[32];
		snprintf(move, sizeof move, "\033[%d;%dH", area.row + 1, area.column + 1);
		out += move;
		sixel_frame(out, encoder, tall, line, area.width, area.height, background);
		return true;
	}

private:
	sixel_encoder encoder;
	bool fill;   // the terminal fills an opaque image with register 0
	bool taken = false;
	uint8_t background = SIXEL_NO_FILL;   // the colour the images are filled with
};

}

std::unique_ptr<pixel_canvas> sixel_canvas(const graphics_answers &answers)
{
	return std::unique_ptr<pixel_canvas>(new sixel(answers.sixel_fill));
}
