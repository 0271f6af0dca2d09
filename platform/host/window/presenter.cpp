/*
 * Tries the ways of drawing in a fixed order, moving on when a step gives null.
 */
#include "presenter.h"

#include "surface_presenter.h"
#include "texture_presenter.h"
#include "window_renderer.h"
#include "x_presenter.h"

presenter *presenter_open(SDL_Window *window)
{
	if (SDL_Renderer *renderer = choose_renderer(window))
		return texture_presenter_open(window, renderer);
	if (presenter *shown = x_presenter_open(window))
		return shown;
	if (presenter *shown = surface_presenter_open(window))
		return shown;
	// With -1, SDL takes the first driver that supports the flags asked for.
	SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
	return renderer ? texture_presenter_open(window, renderer) : nullptr;
}
