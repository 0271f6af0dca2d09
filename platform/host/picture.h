// The picture of the VGA text screen: what the monitor shows of the adapter's
// state at one frame, as 720x400 dots.
#ifndef QUORLA_HOST_PICTURE_H
#define QUORLA_HOST_PICTURE_H

#include <stdint.h>

#include "adapter.h"
#include "font.h"

#define PICTURE_WIDTH 720
#define PICTURE_HEIGHT 400
#define PICTURE_BYTES (PICTURE_WIDTH * PICTURE_HEIGHT * 4)

// The 16 colours of the VGA's default palette, as 0xRRGGBB.
extern const uint32_t vga_colours[16];

// Draws frame number frame of the adapter with this font into pixels: PICTURE_HEIGHT
// lines of PICTURE_WIDTH dots, each dot four bytes red, green, blue, alpha.
void picture_draw(const vga_adapter &vga, const vga_font &font, uint64_t frame, uint8_t *pixels);

// True when the picture changes with the frame number alone: a blinking cell or the cursor shows.
bool picture_blinks(const vga_adapter &vga);

#endif
