#include "surface_presenter.h"

#include "surface_view.h"

namespace {

class surface_presenter : public presenter {
public:
	explicit surface_presenter(SDL_Window *window) : window(window) {}
	bool draw(const tall_picture &tall, picture_change change, int first_line) override;
	void present() override;
	void exposed() override { view.whole = true; }

	SDL_Window *window;
	surface_view view;
};

// The surface goes with the window's size: a new one is cleared and takes the picture anew.
bool surface_presenter::draw(const tall_picture &tall, picture_change change, int first_line)
{
	SDL_Surface *surface = SDL_GetWindowSurface(window);
	if (!surface || !view_attach(view, surface)) {
		view.have_picture = false;
		return true;
	}
	view_take(view, tall, change);
	view_show(view, first_line);
	return true;
}

void surface_presenter::present()
{
	// Even a frame that changed nothing is presented, so that each one reaches the display once.
	if (view.whole)
		SDL_UpdateWindowSurface(window);
	else
		SDL_UpdateWindowSurfaceRects(window, view.changed.data(), (int)view.changed.size());
	view.whole = false;
	view.changed.clear();
}

}

presenter *surface_presenter_open(SDL_Window *window)
{
	SDL_Surface *surface = SDL_GetWindowSurface(window);
	surface_presenter *shown = new surface_presenter(window);
	if (!surface || !view_attach(shown->view, surface)) {
		delete shown;
		return nullptr;
	}
	return shown;
}
