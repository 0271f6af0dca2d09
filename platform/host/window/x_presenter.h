// The window's surface picture put into its X window from shared memory: the
// tall picture is grown straight into an image the display server shares,
// and each frame the server takes its lines from there, so that no frame is
// copied here. Only where the server has MIT-SHM.
#ifndef QUORLA_HOST_X_PRESENTER_H
#define QUORLA_HOST_X_PRESENTER_H

#include <SDL.h>

#include "presenter.h"

// A presenter for this window through its X server's shared memory; null when
// the window is not on X, the server lacks shared memory, or the surface's
// dots are not those the server takes. Its draw fails once the server will
// not attach the memory (a server on another machine).
presenter *x_presenter_open(SDL_Window *window);

#endif
