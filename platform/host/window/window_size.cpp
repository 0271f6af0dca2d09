/*
 * Sizes the opening window, then fits the picture into it as the largest centred 4:3 place.
 */
#include "window_size.h"

#include "picture.h"

window_size window_opening_size(int usable_width, int usable_height)
{
	static const window_size candidates[] = {{2133, 1600}, {1600, 1200}, {1067, 800}};
	for (window_size candidate : candidates) {
		// Largest first, within nine tenths each way: 1920x1080 usable gives 1067x800.
		if (candidate.height * 10 <= usable_height * 9 && candidate.width * 10 <= usable_width * 9)
			return candidate;
	}
	return {720, 540};
}

SDL_Rect picture_place(int width, int height)
{
	SDL_Rect place = {0, 0, width, width * 3 / 4};
	if (place.h > height)
		place = {0, 0, height * 4 / 3, height};
	place.x = (width - place.w) / 2;
	place.y = (height - place.h) / 2;
	return place;
}

picture_growth picture_growth_for(const SDL_Rect &place)
{
	picture_growth growth;
	// Rounded up, so smoothing only shrinks: a 960x720 place grows dots 2 by 2, not exact.
	growth.across = (place.w + PICTURE_WIDTH - 1) / PICTURE_WIDTH;
	growth.down = (place.h + PICTURE_HEIGHT - 1) / PICTURE_HEIGHT;
	growth.exact = place.w == growth.across * PICTURE_WIDTH && place.h == growth.down * PICTURE_HEIGHT;
	return growth;
}
