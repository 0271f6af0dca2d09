#include "palette_index.h"

#include <string.h>

#include "palette.h"
#include "picture.h"

namespace {

// The top two bits of each of red, green and blue: the VGA's levels 00, 55, AA and FF
// differ in them, so they tell the 16 colours apart.
inline unsigned colour_key(const uint8_t *dot)
{
	return (dot[0] >> 6) << 4 | (dot[1] >> 6) << 2 | dot[2] >> 6;
}

struct index_table {
	uint8_t index[64];
	index_table()
	{
		for (int i = 15; i >= 0; i--) {
			uint8_t dot[3] = {(uint8_t)(vga_colours[i] >> 16), (uint8_t)(vga_colours[i] >> 8),
					  (uint8_t)vga_colours[i]};
			index[colour_key(dot)] = (uint8_t)i;
		}
	}
};

}

void palette_index(const uint8_t *rgba, size_t count, uint8_t *indices)
{
	static const index_table table;
	uint8_t index[64];
	memcpy(index, table.index, sizeof index);
	const uint8_t *__restrict in = rgba;
	uint8_t *__restrict out = indices;
	for (size_t i = 0; i < count; i++) {
		uint32_t word;
		memcpy(&word, in + 4 * i, sizeof word);
		// The key of colour_key, from the dot's bytes in memory order: red, green, blue.
		unsigned key = (word >> 2 & 0x30) | (word >> 12 & 0x0C) | (word >> 22 & 0x03);
		out[i] = index[key];
	}
}