// A console font read from its file (PSF 1 or PSF 2, gzip-compressed or
// plain): the font a user names, on every system, and the files the system's
// fonts (font_files.h) are read from. A library of its own (font_file), on
// zlib, since a program with its font built in reads no other file.
#ifndef QUORLA_HOST_FONT_FILE_H
#define QUORLA_HOST_FONT_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "font.h"
#include "psf_font.h"

// Reads a PSF file, gzip-compressed or plain, as font_from_psf builds it; only a
// regular file is read, and only as far as the end of its table. On failure
// false, with the reason, led by the file's quoted name, in error.
bool font_load(const char *path, vga_font &font, char *error, size_t error_size,
	       const uint32_t *unicode = cp437_unicode);

// Reads a font file as far as its table, keeping of it the code points of
// wanted (all when it is empty); on failure false, with the reason, led by the
// file's name, in error.
bool read_font_file(const char *path, const std::vector<uint32_t> &wanted, parsed_font &parsed, char *error,
		    size_t error_size);

#endif
