// The picture drawn by the processor straight into a window's own surface: the
// tall picture grown to the 4:3 place with sharp dots, its colour indices
// turned into the surface's dots as it grows, once each time it changes, and
// each frame's lines of it copied into the place.
#ifndef QUORLA_HOST_SURFACE_VIEW_H
#define QUORLA_HOST_SURFACE_VIEW_H

#include <SDL.h>
#include <stdint.h>

#include <vector>

#include "tall_picture.h"

struct surface_view {
	SDL_Surface *surface = nullptr;
	void *pixels = nullptr;
	int width = 0, height = 0;
	SDL_Rect place = {};
	int dot_bytes = 0;
	uint32_t colours[16] = {};           // the VGA's colours as the surface's dots
	std::vector<int> columns;            // the picture's dot under each column of the place
	std::vector<int> lines;              // the picture's line under each line of the place
	uint8_t *grown = nullptr;            // the tall picture at the place's width, in the surface's format
	std::vector<uint8_t> own_grown;      // where it is, unless it is grown into memory given
	std::vector<int> line_ids;           // for each tall line: equal ids, equal dots
	std::vector<uint64_t> line_hashes;   // for each tall line that is the first of its dots: their hash
	std::vector<int> id_table;           // the first line of each hash, -1 in empty slots
	std::vector<int> shown_ids;          // for each line of the place: the id of the line it shows, -1 unknown
	std::vector<SDL_Rect> changed;       // the parts of the place the last show changed
	bool have_picture = false;
	bool whole = true;   // the whole surface, letterbox too, is still to be presented
};

// Takes this surface to draw on: one new or of a new size is cleared to black and
// needs a new picture. False when its dots are of a size not drawn here.
bool view_attach(surface_view &view, SDL_Surface *surface);

// The bytes of the grown picture at the place's size.
size_t view_grown_bytes(const surface_view &view);

// Grows the picture from now on into this memory of view_grown_bytes, or into
// memory of its own when null; the next picture is taken whole. A new surface
// goes back to memory of its own.
void view_grow_into(surface_view &view, uint8_t *memory);

// Takes a new tall picture: TALL_PICTURE_HEIGHT lines of PICTURE_WIDTH colour indices.
void view_set_picture(surface_view &view, const uint8_t *tall);

// Takes the tall picture taken last moved up one row, its bottom ROLL_NEW_ROWS
// rows drawn anew: only those rows are grown anew.
void view_roll_picture(surface_view &view, const uint8_t *tall);

// Takes the tall picture as it changed since the one taken last: whole, or by
// a roll, or not at all; whole when the view has no picture.
void view_take(surface_view &view, const tall_picture &tall, picture_change change);

// Lines of the place, from line on, that show count lines of the grown picture from source on, one each.
struct view_run {
	int source, line, count;
};

// The place's lines, top first, as the fewest runs that show the picture starting at this line of the tall picture.
std::vector<view_run> view_runs(const surface_view &view, int first_line);

// Shows the picture that starts at this line of the tall picture in the place;
// lines that show those dots already are left as they are, the others are listed in changed.
void view_show(surface_view &view, int first_line);

#endif
