// What the desktop around the window does for it.
#ifndef QUORLA_HOST_X_DESKTOP_H
#define QUORLA_HOST_X_DESKTOP_H

#include <SDL.h>

// False when the window is on an X server that no window manager runs: then
// nobody but the window itself can make it full screen. True off X.
bool window_manager_present(SDL_Window *window);

#endif
