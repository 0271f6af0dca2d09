// The terminal frontend: the adapter's picture in the terminal quorla runs in, through ncursesw.
#ifndef QUORLA_HOST_TERMINAL_FRONTEND_H
#define QUORLA_HOST_TERMINAL_FRONTEND_H

#include <string>

#include "font.h"
#include "frontend.h"
#include "pixel_protocols.h"

// The terminal on standard output; null when there is none that can be drawn on.
// Where the choice allows and the terminal shows pixels, the picture is drawn
// in them with this font; without a font, in text cells.
frontend *terminal_frontend(graphics_choice graphics, const vga_font *font);

// When standard output is a terminal that cannot be drawn on because its type
// has no usable terminfo entry here, why, in words naming the entry; else empty.
std::string terminal_type_problem();

#endif
