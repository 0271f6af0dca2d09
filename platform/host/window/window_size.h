// The window's size and the picture's place in it: 4:3, in the middle, grown
// by whole numbers of dots where it can be.
#ifndef QUORLA_HOST_WINDOW_SIZE_H
#define QUORLA_HOST_WINDOW_SIZE_H

#include <SDL.h>

struct window_size {
	int width, height;
};

// The size the window opens at on a desktop with this usable area: the largest
// 4:3 size of whole-numbered scan line heights that leaves room around it, so
// that the rolling lines keep their shape; on a small desktop 720x540.
window_size window_opening_size(int usable_width, int usable_height);

// The 4:3 rectangle in the middle of a width by height area that the picture fills.
SDL_Rect picture_place(int width, int height);

// How a picture is grown to fill a place: first by whole numbers of dots, across
// and down, then, unless that fills it exactly, smoothed down to the place.
struct picture_growth {
	int across, down;
	bool exact;   // the whole-number growth fills the place: no second step
};

picture_growth picture_growth_for(const SDL_Rect &place);

#endif
