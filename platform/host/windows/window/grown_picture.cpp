/*
 * Turns the tall picture into window rows in two steps, so that scrolling costs only row copies.
 * grown_take stretches lines sideways into grown, and grown_show then picks a grown line for each
 * window row. grown_resize must come first, as it sizes the buffers and builds the maps both steps
 * index by.
 */
#include "grown_picture.h"

#include <string.h>

#include "picture.h"
#include "picture_scale.h"

picture_rect picture_place_in(int width, int height)
{
	// Full width is tried first, then full height: 1920x1080 would need 1440 lines, so the place
	// becomes 1440x1080 at x 240.
	picture_rect place = {0, 0, width, width * 3 / 4};
	if (place.height > height)
		place = {0, 0, height * 4 / 3, height};
	place.x = (width - place.width) / 2;
	place.y = (height - place.height) / 2;
	return place;
}

picture_rect window_opening_client(int work_width, int work_height)
{
	static const picture_rect candidates[] = {{0, 0, 2133, 1600}, {0, 0, 1600, 1200}, {0, 0, 1067, 800}};
	for (picture_rect candidate : candidates) {
		// Each side may take at most nine tenths: a 1920x1040 work area passes over 1600 and 1200
		// lines and gets 1067x800.
		if (candidate.height * 10 <= work_height * 9 && candidate.width * 10 <= work_width * 9)
			return candidate;
	}
	return {0, 0, 720, 540};
}

bool grown_resize(grown_picture &view, int width, int height)
{
	picture_rect place = picture_place_in(width > 0 ? width : 0, height > 0 ? height : 0);
	if (place.x == view.place.x && place.y == view.place.y && place.width == view.place.width &&
	    place.height == view.place.height && !view.columns.empty())
		return false;
	view.place = place;
	// Rounds up to a multiple of 4: width 1067 gives stride 1068.
	view.stride = (place.width + 3) & ~3;
	view.columns = picture_scale(place.width, PICTURE_WIDTH);
	view.lines = picture_scale(place.height, PICTURE_HEIGHT);
	view.grown.assign((size_t)place.width * TALL_PICTURE_HEIGHT, 0);
	view.rows.assign((size_t)view.stride * place.height, 0);
	view.shown_lines.assign(place.height, -1);
	// The buffers are blank now, so even PICTURE_SAME must grow everything next time.
	view.have_picture = false;
	return true;
}

// Grows tall lines from first to end into the grown picture.
static void grow_lines(grown_picture &view, const uint8_t *tall, int first, int end)
{
	const int *columns = view.columns.data();
	int width = view.place.width;
	for (int y = first; y < end; y++) {
		const uint8_t *source = tall + (size_t)y * PICTURE_WIDTH;
		uint8_t *line = view.grown.data() + (size_t)y * width;
		// Lines repeat (a row's blank scans, the gaps between rows): copied, not grown again.
		if (y > first && memcmp(source, source - PICTURE_WIDTH, PICTURE_WIDTH) == 0) {
			memcpy(line, line - width, width);
			continue;
		}
		for (int x = 0; x < width; x++)
			line[x] = source[columns[x]];
	}
}

void grown_take(grown_picture &view, const tall_picture &tall, picture_change change)
{
	if (view.place.width == 0)
		return;
	if (view.have_picture && change == PICTURE_SAME)
		return;
	size_t width = view.place.width;
	if (view.have_picture && change == PICTURE_ROLLED) {
		int kept = TALL_PICTURE_HEIGHT - ROLL_NEW_ROWS * VGA_ROW_SCANS;
		// The ranges overlap, hence memmove; lines from kept on are then grown afresh.
		memmove(view.grown.data(), view.grown.data() + width * VGA_ROW_SCANS, width * kept);
		grow_lines(view, tall.dots(), kept, TALL_PICTURE_HEIGHT);
	} else {
		grow_lines(view, tall.dots(), 0, TALL_PICTURE_HEIGHT);
	}
	view.have_picture = true;
	// The rows hold lines of the picture before: each must be copied anew.
	view.shown_lines.assign(view.place.height, -1);
}

row_span grown_show(grown_picture &view, int first_line)
{
	row_span span = {0, 0};
	if (!view.have_picture)
		return span;
	size_t width = view.place.width;
	bool any = false;
	for (int y = 0; y < view.place.height; y++) {
		// The sum indexes grown unchecked, so first_line must keep it below TALL_PICTURE_HEIGHT.
		int source = view.lines[y] + first_line;
		if (view.shown_lines[y] == source)
			continue;
		memcpy(view.rows.data() + (size_t)y * view.stride, view.grown.data() + width * source, width);
		view.shown_lines[y] = source;
		if (!any)
			span.first = y;
		any = true;
		// Unchanged rows between changed ones are included: changes in rows 3 and 7 give 3 to 8.
		span.end = y + 1;
	}
	return span;
}
