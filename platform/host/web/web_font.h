// The page's 8x16 font, built in: the system's console font at build time.
#ifndef QUORLA_WEB_FONT_H
#define QUORLA_WEB_FONT_H

#include <stddef.h>
#include <stdint.h>

#include "code_page.h"
#include "font.h"

extern const uint8_t web_font_psf[];
extern const size_t web_font_psf_size;

// The font in the order of page, built from the bytes above when a run first
// shows that code page; a character it has no glyph for is blank.
const vga_font &web_font(const code_page &page);

#endif
