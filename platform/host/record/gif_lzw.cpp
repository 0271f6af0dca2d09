#include "gif_lzw.h"

#include <string.h>

#define LZW_CODES 4096
#define LZW_BITS_MAX 12

int gif_code_size(const uint8_t *dots, size_t count)
{
	uint8_t used = 0;
	for (size_t i = 0; i < count; i++)
		used |= dots[i];
	return used >= 8 ? 4 : used >= 4 ? 3 : 2;
}

namespace {

// Codes packed low bit first into bytes, as GIF stores them.
struct bit_packer {
	std::vector<uint8_t> &out;
	uint64_t bits = 0;
	int held = 0;

	void put(unsigned code, int width)
	{
		bits |= (uint64_t)code << held;
		held += width;
		if (held >= 32) {
			uint8_t bytes[4] = {(uint8_t)bits, (uint8_t)(bits >> 8), (uint8_t)(bits >> 16),
					    (uint8_t)(bits >> 24)};
			out.insert(out.end(), bytes, bytes + 4);
			bits >>= 32;
			held -= 32;
		}
	}

	void flush()
	{
		for (; held > 0; held -= 8, bits >>= 8)
			out.push_back((uint8_t)bits);
		held = 0;
	}
};

}

void gif_lzw::reset()
{
	// Only the codes given out so far can have followers.
	memset(next_code.data(), 0, (size_t)free_code * 16 * sizeof next_code[0]);
	free_code = first_free;
}

void gif_lzw::compress(const uint8_t *dots, size_t count, int code_size, std::vector<uint8_t> &out)
{
	out.clear();
	out.reserve(count / 2 + 16);
	const unsigned clear = 1u << code_size, end = clear + 1;
	const int narrowest = code_size + 1;
	first_free = (int)end + 1;
	free_code = LZW_CODES;
	reset();
	bit_packer packer{out};
	int width = narrowest;
	packer.put(clear, width);
	if (count == 0) {
		packer.put(end, width);
		packer.flush();
		return;
	}
	uint16_t *table = next_code.data();
	unsigned prefix = dots[0];
	for (size_t i = 1; i < count; i++) {
		unsigned dot = dots[i];
		unsigned found = table[prefix * 16 + dot];
		if (found) {
			prefix = found;
			continue;
		}
		packer.put(prefix, width);
		if (free_code < LZW_CODES) {
			table[prefix * 16 + dot] = (uint16_t)free_code;
			// The decoder widens its codes once its table reaches the width's limit, a code behind.
			if (free_code == 1 << width && width < LZW_BITS_MAX)
				width++;
			free_code++;
		} else {
			// The table is full: start it again, as the decoder will on the clear code.
			packer.put(clear, width);
			reset();
			width = narrowest;
		}
		prefix = dot;
	}
	packer.put(prefix, width);
	packer.put(end, width);
	packer.flush();
}
