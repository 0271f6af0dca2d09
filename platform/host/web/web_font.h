// The page's 8x16 font, built in: the system's console font at build time.
#ifndef QUORLA_WEB_FONT_H
#define QUORLA_WEB_FONT_H

#include <stddef.h>
#include <stdint.h>

#include "font.h"

extern const uint8_t web_font_psf[];
extern const size_t web_font_psf_size;

// The font in code page 437 order, built once from the bytes above.
const vga_font &web_font();

#endif
