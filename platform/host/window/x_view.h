// The grown picture put into an X window from shared memory: the display
// server takes each frame's lines straight from the grown tall picture, so
// no frame is copied here. Only where the server has MIT-SHM.
#ifndef QUORLA_HOST_X_VIEW_H
#define QUORLA_HOST_X_VIEW_H

#include <SDL.h>

#include "surface_view.h"

struct x_view;

// A view of this window's X display; nullptr when the window is not on X, the
// server lacks shared memory, or its dots are not those of the surface's format.
x_view *x_view_open(SDL_Window *window, const SDL_PixelFormat *format);

void x_view_close(x_view *x);

// Takes the view's grown picture, of the view's place width, into shared memory. False when it cannot.
bool x_view_set_picture(x_view *x, const surface_view &view);

// Puts the picture that starts at this line of the tall picture into the place, and
// when whole the black around it too; returns once the server has taken the lines.
void x_view_show(x_view *x, const surface_view &view, int first_line, bool whole);

#endif
