// Any file can be named as the window's font: the loader must turn every one
// into a font or a reason, never read past it, and give the same answer for
// the bytes themselves, the file holding them and that file compressed.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "font_files.h"

namespace {

std::string plain_path, packed_path;

void write_file(const std::string &path, const uint8_t *data, size_t size)
{
	FILE *file = fopen(path.c_str(), "wb");
	if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0)
		abort();
}

void write_gzip(const std::string &path, const uint8_t *data, size_t size)
{
	gzFile file = gzopen(path.c_str(), "wb1");
	if (!file || (size > 0 && gzwrite(file, data, (unsigned)size) != (int)size) || gzclose(file) != Z_OK)
		abort();
}

// A failure's reason is a line of text within the buffer it was given.
void check_reason(const char *error, size_t size)
{
	size_t length = strnlen(error, size);
	if (length == 0 || length == size)
		abort();
}

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	char name[] = "/tmp/quorla-font-fuzz-XXXXXX";
	if (!mkdtemp(name))
		abort();
	plain_path = std::string(name) + "/font.psf";
	packed_path = std::string(name) + "/font.psf.gz";
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	vga_font from_bytes, from_file, from_packed;
	char error[256];
	bool bytes_ok = font_from_psf(data, size, from_bytes, error, sizeof error);
	if (!bytes_ok)
		check_reason(error, sizeof error);

	// Gzip's own magic makes the file a compressed one, which is not the bytes as they stand.
	bool compressed = size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
	write_file(plain_path, data, size);
	bool file_ok = font_load(plain_path.c_str(), from_file, error, sizeof error);
	if (!file_ok)
		check_reason(error, sizeof error);
	if (!compressed && file_ok != bytes_ok)
		abort();
	if (!compressed && file_ok && memcmp(&from_file, &from_bytes, sizeof from_file) != 0)
		abort();

	write_gzip(packed_path, data, size);
	bool packed_ok = font_load(packed_path.c_str(), from_packed, error, sizeof error);
	if (!packed_ok)
		check_reason(error, sizeof error);
	if (packed_ok != bytes_ok || (packed_ok && memcmp(&from_packed, &from_bytes, sizeof from_packed) != 0))
		abort();
	return 0;
}
