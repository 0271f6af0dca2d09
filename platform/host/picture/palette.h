// The 16 colours of the VGA's default palette, which the picture, the terminal and anything that records frames share.
#ifndef QUORLA_HOST_PALETTE_H
#define QUORLA_HOST_PALETTE_H

#include <stdint.h>

// VGA colours 0 to 15 as 0xRRGGBB: the attribute's colour numbers index it.
extern const uint32_t vga_colours[16];

#endif
