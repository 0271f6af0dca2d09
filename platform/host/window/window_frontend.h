// The SDL2 window: the VGA picture scaled to a 4:3 window with sharp dots.
#ifndef QUORLA_HOST_WINDOW_FRONTEND_H
#define QUORLA_HOST_WINDOW_FRONTEND_H

#include "font.h"
#include "frontend.h"

// The window, drawing with this font; null when no graphical display can be
// opened. Asked for by name, any display SDL can open will do; otherwise only
// a desktop's (X11 or Wayland), never the console's own frame buffer.
frontend *window_frontend(const vga_font &font, bool asked);

#endif
