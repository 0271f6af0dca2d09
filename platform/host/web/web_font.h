// The page's 8x16 font: every code page's glyphs, built in (font_table.h), from
// which the font of the code page in force is built.
#ifndef QUORLA_WEB_FONT_H
#define QUORLA_WEB_FONT_H

#include "code_page.h"
#include "font.h"

// The font of a code page, built when that code page is first shown; a
// character the system's fonts had no glyph for is blank.
const vga_font &web_font(const code_page &page);

#endif
