// The window's title on X in both the names a window has there: the UTF-8
// _NET_WM_NAME, which SDL leaves out where the locale's characters lack some
// of the title's, and the older WM_NAME in the locale's character set, where
// SDL puts the UTF-8 bytes whatever the locale.
#ifndef QUORLA_HOST_X_TITLE_H
#define QUORLA_HOST_X_TITLE_H

#include <SDL.h>

#include <string>

// Gives the window the title, in UTF-8 as title_text makes it, under both
// names; off X, SDL's own way.
void window_title(SDL_Window *window, const std::string &title);

#endif
