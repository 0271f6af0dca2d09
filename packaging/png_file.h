// Writing a picture as a PNG file: 8-bit RGBA, no interlace, one zlib stream.
#ifndef QUORLA_PACKAGING_PNG_FILE_H
#define QUORLA_PACKAGING_PNG_FILE_H

#include <stdint.h>

// Writes width x height dots of four bytes each (red, green, blue, alpha), top line
// first, to path; false with errno set, or EINVAL, when it cannot.
bool png_write(const char *path, const uint8_t *rgba, int width, int height);

#endif
