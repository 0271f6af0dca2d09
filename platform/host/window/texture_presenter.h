// The window drawn through a renderer: the tall picture as a texture, its
// colour indices turned into the texture's dots each time it changes, and
// each frame its 400 lines at the preset row scan copied to the window by the
// renderer, grown by whole dots and then smoothed down to the place.
#ifndef QUORLA_HOST_TEXTURE_PRESENTER_H
#define QUORLA_HOST_TEXTURE_PRESENTER_H

#include <SDL.h>

#include "presenter.h"

// A presenter drawing with this renderer, which it takes; null, the renderer
// destroyed, when its texture cannot be made.
presenter *texture_presenter_open(SDL_Window *window, SDL_Renderer *renderer);

#endif
