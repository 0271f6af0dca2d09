#include "cell_runs.h"

#include <string.h>

#include "byte_lanes.h"
#include "line_format.h"

// Sixteen bytes of text and the sixteen cells they become; eight, and eight.
typedef byte_lanes byte_block;
typedef uint16_t cell_block __attribute__((vector_size(32)));
typedef uint8_t byte_half __attribute__((vector_size(8)));
typedef uint16_t cell_half __attribute__((vector_size(16)));

// One bit for each of the sixteen bytes that is a CR or a tab, the first byte's lowest.
static unsigned stop_bits(byte_block bytes)
{
	return lane_bits((byte_block)((bytes == CR) | (bytes == TAB)));
}

// Cells [from, from + 16) from the sixteen bytes at text + from.
static void put_block(uint16_t *cells, const uint8_t *text, uint32_t from, uint16_t high)
{
	byte_block bytes;
	memcpy(&bytes, text + from, sizeof bytes);
	cell_block block = __builtin_convertvector(bytes, cell_block) | high;
	memcpy(cells + from, &block, sizeof block);
}

// Cells [from, from + 8) from the eight bytes at text + from.
static void put_half(uint16_t *cells, const uint8_t *text, uint32_t from, uint16_t high)
{
	byte_half bytes;
	memcpy(&bytes, text + from, sizeof bytes);
	cell_half half = __builtin_convertvector(bytes, cell_half) | high;
	memcpy(cells + from, &half, sizeof half);
}

// Cells [0, length) from the bytes of text, a run shorter than sixteen: two blocks
// of eight that overlap where it is eight or longer.
static void put_short_run(uint16_t *cells, const uint8_t *text, uint32_t length, uint16_t high)
{
	if (length >= 8) {
		put_half(cells, text, 0, high);
		put_half(cells, text, length - 8, high);
	} else {
		for (uint32_t i = 0; i < length; i++)
			cells[i] = (uint16_t)(high | text[i]);
	}
}

uint32_t store_text_run(uint16_t *cells, const uint8_t *text, uint32_t count, uint32_t room, uint16_t high)
{
	// Sixteen bytes looked at a time while they, and their cells, all fit; each block
	// is stored once the run is known to go on past it, and the last as the run ends.
	uint32_t limit = count < room ? count : room;
	uint32_t length = 0;
	for (; length + 16 <= limit; length += 16) {
		byte_block bytes;
		memcpy(&bytes, text + length, sizeof bytes);
		unsigned stops = stop_bits(bytes);
		if (stops) {
			length += (uint32_t)__builtin_ctz(stops);
			// The run's last sixteen cells, some stored once already, where it is that long.
			if (length >= 16)
				put_block(cells, text, length - 16, high);
			else
				put_short_run(cells, text, length, high);
			return length;
		}
		put_block(cells, text, length, high);
	}
	// Near the end of the bytes or of the room, a byte at a time.
	for (; length < count && text[length] != CR && text[length] != TAB; length++)
		if (length < room)
			cells[length] = (uint16_t)(high | text[length]);
	return length;
}

void store_fill(uint16_t *cells, uint32_t count, uint16_t value)
{
	const cell_block block = value - (cell_block){};
	const cell_half half = value - (cell_half){};
	if (count >= 16) {
		for (uint32_t i = 0; i + 16 < count; i += 16)
			memcpy(cells + i, &block, sizeof block);
		memcpy(cells + count - 16, &block, sizeof block);
	} else if (count >= 8) {
		memcpy(cells, &half, sizeof half);
		memcpy(cells + count - 8, &half, sizeof half);
	} else {
		for (uint32_t i = 0; i < count; i++)
			cells[i] = value;
	}
}
