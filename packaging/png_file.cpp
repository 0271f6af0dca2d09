/*
 * Encodes the picture wholly in memory, then writes it out in one go. The lines are gathered into
 * one buffer, deflated, and wrapped in chunks behind the signature. The path is opened only after
 * that, so a failure to compress leaves a file already there untouched.
 */
#include "png_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <vector>

// Highest byte first: 800 (0x320) goes out as 00 00 03 20.
static void put_be32(std::vector<uint8_t> &out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back((uint8_t)(value >> shift));
}

// A chunk: its length, its type and data, and the CRC of type and data.
static void put_chunk(std::vector<uint8_t> &out, const char type[4], const std::vector<uint8_t> &data)
{
	put_be32(out, (uint32_t)data.size());
	// Taken after the length is in, so that the CRC leaves the length out.
	size_t start = out.size();
	out.insert(out.end(), type, type + 4);
	out.insert(out.end(), data.begin(), data.end());
	put_be32(out, (uint32_t)crc32(0, out.data() + start, (uInt)(out.size() - start)));
}

bool png_write(const char *path, const uint8_t *rgba, int width, int height)
{
	if (width <= 0 || height <= 0) {
		errno = EINVAL;
		return false;
	}
	// Each line is led by its filter type, 0: the bytes as they are.
	size_t line = (size_t)width * 4;
	std::vector<uint8_t> raw;
	raw.reserve((line + 1) * (size_t)height);
	for (int y = 0; y < height; y++) {
		raw.push_back(0);
		raw.insert(raw.end(), rgba + y * line, rgba + (y + 1) * line);
	}
	// The bound covers the worst case; compress2 then sets packed_size to the bytes really used,
	// and the resize below drops the rest.
	uLongf packed_size = compressBound((uLong)raw.size());
	std::vector<uint8_t> packed(packed_size);
	if (compress2(packed.data(), &packed_size, raw.data(), (uLong)raw.size(), Z_BEST_COMPRESSION) != Z_OK) {
		errno = ENOMEM;
		return false;
	}
	packed.resize(packed_size);

	std::vector<uint8_t> header;
	put_be32(header, (uint32_t)width);
	put_be32(header, (uint32_t)height);
	header.insert(header.end(), {8, 6, 0, 0, 0});   // 8 bits a sample, RGBA, deflate, no interlace

	static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	std::vector<uint8_t> file(signature, signature + sizeof signature);
	put_chunk(file, "IHDR", header);
	put_chunk(file, "IDAT", packed);
	put_chunk(file, "IEND", {});

	FILE *out = fopen(path, "wb");
	if (!out)
		return false;
	bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
	// Closing comes first so that it happens even after a short write; buffered bytes may also
	// fail only here.
	return fclose(out) == 0 && written;
}
