// The picture's dots as indices into the VGA's 16 colours.
#ifndef QUORLA_HOST_PALETTE_INDEX_H
#define QUORLA_HOST_PALETTE_INDEX_H

#include <stddef.h>
#include <stdint.h>

// Turns count dots of red, green, blue, alpha, each one of vga_colours, into their indices.
void palette_index(const uint8_t *rgba, size_t count, uint8_t *indices);

#endif
