// How the window puts the picture on the screen. Three kinds, one chosen as
// the window opens: a renderer's texture where a graphics device draws, the
// window's own surface where the processor would draw every dot anyway, and
// on an X server with shared memory that surface's picture taken by the
// server straight from the grown tall picture.
#ifndef QUORLA_HOST_PRESENTER_H
#define QUORLA_HOST_PRESENTER_H

#include <SDL.h>

#include "tall_picture.h"

class presenter {
public:
	// Lets go of what it holds on the display: not to be called once the display server has gone.
	virtual ~presenter() = default;

	// Draws the picture that starts at this line of the tall picture, 4:3 in the
	// middle of the window, for the next present; change says how the tall
	// picture differs from the one drawn last. False when this presenter can
	// draw no more (its server refused its memory): another must take over.
	virtual bool draw(const tall_picture &tall, picture_change change, int first_line) = 0;

	// Puts what was drawn on the screen.
	virtual void present() = 0;

	// The display has lost what the window showed: the next present puts all of it.
	virtual void exposed() {}

	// The display's refresh rate when presents wait for it; 0 when they do not.
	virtual int synced_refresh_rate() { return 0; }

	// Presents are found not to wait for the display: they should not try.
	virtual void stop_sync() {}
};

// The presenter for this window: SDL's choice of renderer where a graphics
// device draws (or one named by the user), else the window's surface through
// X's shared memory, else the surface by SDL's own way, else any renderer SDL
// has. Null, with SDL's error, when none can be made.
presenter *presenter_open(SDL_Window *window);

#endif
