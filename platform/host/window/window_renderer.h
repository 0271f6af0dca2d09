// Choosing how the window draws: through a renderer's texture where a graphics
// device does the drawing, straight into the window's surface where the
// processor would draw every dot anyway.
#ifndef QUORLA_HOST_WINDOW_RENDERER_H
#define QUORLA_HOST_WINDOW_RENDERER_H

#include <SDL.h>

// True when the renderer's drawing is done by the processor: SDL's own, or a software GL.
bool software_rasteriser(SDL_Renderer *renderer);

// The renderer to draw the window with, made with synced presents; null when the
// window's own surface is the better way (no graphics device, or a GL drawn by the
// processor), and then SDL is told to keep the surface off GL as well. A renderer
// named in SDL_RENDER_DRIVER is taken whenever it can be made.
SDL_Renderer *choose_renderer(SDL_Window *window);

#endif
