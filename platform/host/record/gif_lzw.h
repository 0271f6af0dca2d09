// GIF's variable-length LZW compression of one image's colour indices, as a
// GIF decoder reads it: a clear code first, codes that widen from the minimum
// code size plus one up to 12 bits, a clear code whenever the table is full,
// and the end code last.
#ifndef QUORLA_HOST_GIF_LZW_H
#define QUORLA_HOST_GIF_LZW_H

#include <stdint.h>
#include <stddef.h>

#include <vector>

// The smallest minimum code size GIF allows that holds every index of dots (2 to 4).
int gif_code_size(const uint8_t *dots, size_t count);

class gif_lzw {
public:
	// Compresses count indices, each below 1 << code_size (code_size 2 to 4), into out,
	// replacing what it held: the packed codes, not yet cut into sub-blocks.
	void compress(const uint8_t *dots, size_t count, int code_size, std::vector<uint8_t> &out);

private:
	void reset();
	// next_code[prefix * 16 + index]: the code of prefix followed by index; 0 for none yet.
	std::vector<uint16_t> next_code = std::vector<uint16_t>(4096 * 16);
	int first_free = 0, free_code = 0;
};

#endif
