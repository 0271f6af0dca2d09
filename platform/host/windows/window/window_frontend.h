// The window on Windows: the VGA picture in a Win32 window, 4:3 with sharp
// dots, paced at 70.086 Hz by the machine's clock. The same call as the window
// on X gives, so that the program's choice of frontend is one for both systems.
#ifndef QUORLA_HOST_WINDOWS_WINDOW_FRONTEND_H
#define QUORLA_HOST_WINDOWS_WINDOW_FRONTEND_H

#include "font.h"
#include "frontend.h"

// The window, drawing with this font; null when no desktop is there to open
// it on. asked: the display setting names the window (said when it fails).
frontend *window_frontend(const vga_font &font, bool asked);

#endif
