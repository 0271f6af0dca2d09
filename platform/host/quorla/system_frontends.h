// The frontends of this system that show the run on a screen, as the display
// rules try them (frontend_choice.cpp): on Linux the SDL window and the
// terminal (frontends_posix.cpp), on Windows the window and the console of
// windows/; the window of either opened by open_window.cpp. Each gives its frontend; null with an ok result where it cannot
// open here (the rule tries the next); null with a failed result where the
// run must end, its message said or to be said.
#ifndef QUORLA_HOST_SYSTEM_FRONTENDS_H
#define QUORLA_HOST_SYSTEM_FRONTENDS_H

#include "frontend_choice.h"

// The window, drawn with the font fonts gives; asked is true when the display setting names it.
frontend_choice open_window_frontend(font_source &fonts, const code_page &page, bool asked);

// The terminal (on Windows the console), in text cells or as graphics asks.
frontend_choice open_terminal_frontend(font_source &fonts, const code_page &page, graphics_choice graphics);

#endif
