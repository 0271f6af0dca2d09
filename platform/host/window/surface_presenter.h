// The window drawn straight into its own surface by the processor: the tall
// picture grown to the place once each time it changes, each frame's lines
// of it copied into the surface, and only the changed lines handed to SDL.
#ifndef QUORLA_HOST_SURFACE_PRESENTER_H
#define QUORLA_HOST_SURFACE_PRESENTER_H

#include <SDL.h>

#include "presenter.h"

// A presenter drawing into this window's surface; null when the surface's
// dots are of a size not drawn here. It also takes over from a presenter whose draw failed.
presenter *surface_presenter_open(SDL_Window *window);

#endif
