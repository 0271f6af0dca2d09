#include "surface_view.h"

#include <string.h>

#include "picture.h"
#include "picture_scale.h"
#include "window_size.h"

#define RUN_GAP 8

bool view_attach(surface_view &view, SDL_Surface *surface)
{
	if (surface == view.surface && surface->pixels == view.pixels && surface->w == view.width &&
	    surface->h == view.height)
		return true;
	int bytes = surface->format->BytesPerPixel;
	if (bytes != 2 && bytes != 4)
		return false;
	view.surface = surface;
	view.pixels = surface->pixels;
	view.width = surface->w;
	view.height = surface->h;
	view.dot_bytes = bytes;
	for (int i = 0; i < 16; i++)
		view.colours[i] = SDL_MapRGB(surface->format, (uint8_t)(vga_colours[i] >> 16),
					     (uint8_t)(vga_colours[i] >> 8), (uint8_t)vga_colours[i]);
	view.place = picture_place(surface->w, surface->h);
	view.columns = picture_scale(view.place.w, PICTURE_WIDTH);
	view.lines = picture_scale(view.place.h, PICTURE_HEIGHT);
	view.grown = nullptr;
	view.shown_ids.assign(view.place.h, -1);
	view.have_picture = false;
	view.whole = true;
	SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
	return true;
}

#define ID_TABLE_SIZE 1024   // a power of two, over twice the tall picture's lines

// The slot of the id table that holds the first line of this hash, or the empty one where it goes.
static int &id_slot(surface_view &view, uint64_t hash)
{
	for (size_t i = hash & (ID_TABLE_SIZE - 1);; i = (i + 1) & (ID_TABLE_SIZE - 1)) {
		int &slot = view.id_table[i];
		if (slot < 0 || view.line_hashes[slot] == hash)
			return slot;
	}
}

// Grows tall line y into the grown picture and gives it its id: that of the first line of the same dots.
static void grow_line(surface_view &view, const uint8_t *tall, int y)
{
	size_t line_bytes = (size_t)view.place.w * view.dot_bytes;
	const uint8_t *source = tall + (size_t)y * PICTURE_WIDTH;
	uint8_t *line = view.grown + line_bytes * y;
	if (y > 0 && memcmp(source, source - PICTURE_WIDTH, PICTURE_WIDTH) == 0) {
		memcpy(line, line - line_bytes, line_bytes);
		view.line_ids[y] = view.line_ids[y - 1];
		view.line_hashes[y] = view.line_hashes[y - 1];
		return;
	}
	uint64_t hash = 14695981039346656037ull;
	for (int x = 0; x < PICTURE_WIDTH; x += 8) {
		uint64_t word;
		memcpy(&word, source + x, sizeof word);
		hash = (hash ^ word) * 1099511628211ull;
	}
	const int *columns = view.columns.data();
	if (view.dot_bytes == 4) {
		uint32_t *out = (uint32_t *)(void *)line;
		for (int x = 0; x < view.place.w; x++)
			out[x] = view.colours[source[columns[x]]];
	} else {
		uint16_t *out = (uint16_t *)(void *)line;
		for (int x = 0; x < view.place.w; x++)
			out[x] = (uint16_t)view.colours[source[columns[x]]];
	}
	view.line_hashes[y] = hash;
	view.line_ids[y] = y;
	int &first = id_slot(view, hash);
	if (first < 0)
		first = y;
	else if (memcmp(line, view.grown + line_bytes * first, line_bytes) == 0)
		view.line_ids[y] = view.line_ids[first];
}

size_t view_grown_bytes(const surface_view &view)
{
	return (size_t)view.place.w * view.dot_bytes * TALL_PICTURE_HEIGHT;
}

void view_grow_into(surface_view &view, uint8_t *memory)
{
	view.grown = memory;
	view.have_picture = false;
}

void view_set_picture(surface_view &view, const uint8_t *tall)
{
	if (!view.grown) {
		view.own_grown.resize(view_grown_bytes(view));
		view.grown = view.own_grown.data();
	}
	view.line_ids.resize(TALL_PICTURE_HEIGHT);
	view.line_hashes.resize(TALL_PICTURE_HEIGHT);
	// Lines of the same dots get the same id; a hash finds the first line each one repeats.
	view.id_table.assign(ID_TABLE_SIZE, -1);
	for (int y = 0; y < TALL_PICTURE_HEIGHT; y++)
		grow_line(view, tall, y);
	// Ids name lines of this picture only: what the place shows of the last one is unknown to them.
	view.shown_ids.assign(view.place.h, -1);
	view.have_picture = true;
}

void view_roll_picture(surface_view &view, const uint8_t *tall)
{
	if (!view.have_picture) {
		view_set_picture(view, tall);
		return;
	}
	size_t line_bytes = (size_t)view.place.w * view.dot_bytes;
	int kept = TALL_PICTURE_HEIGHT - ROLL_NEW_ROWS * VGA_ROW_SCANS;
	memmove(view.grown, view.grown + line_bytes * VGA_ROW_SCANS, line_bytes * kept);
	memmove(view.line_hashes.data(), &view.line_hashes[VGA_ROW_SCANS], kept * sizeof view.line_hashes[0]);
	// An id is the first line of its dots: those first in the top row, gone now, pass to the next line of theirs.
	int passed[VGA_ROW_SCANS];
	for (int &p : passed)
		p = -1;
	for (int y = 0; y < kept; y++) {
		int id = view.line_ids[y + VGA_ROW_SCANS];
		if (id >= VGA_ROW_SCANS) {
			id -= VGA_ROW_SCANS;
		} else {
			if (passed[id] < 0)
				passed[id] = y;
			id = passed[id];
		}
		view.line_ids[y] = id;
	}
	view.id_table.assign(ID_TABLE_SIZE, -1);
	for (int y = 0; y < kept; y++) {
		if (view.line_ids[y] == y) {
			int &first = id_slot(view, view.line_hashes[y]);
			if (first < 0)
				first = y;
		}
	}
	for (int y = kept; y < TALL_PICTURE_HEIGHT; y++)
		grow_line(view, tall, y);
	view.shown_ids.assign(view.place.h, -1);
}

void view_take(surface_view &view, const tall_picture &tall, picture_change change)
{
	if (!view.have_picture || change == PICTURE_OTHER)
		view_set_picture(view, tall.dots());
	else if (change == PICTURE_ROLLED)
		view_roll_picture(view, tall.dots());
}

void view_show(surface_view &view, int first_line)
{
	if (!view.have_picture)
		return;
	size_t line_bytes = (size_t)view.place.w * view.dot_bytes;
	bool locked = SDL_MUSTLOCK(view.surface) && SDL_LockSurface(view.surface) == 0;
	uint8_t *top = (uint8_t *)view.surface->pixels + (size_t)view.place.y * view.surface->pitch +
		       (size_t)view.place.x * view.dot_bytes;
	view.changed.clear();
	int run_start = -1, run_end = -1;
	for (int y = 0; y < view.place.h; y++) {
		int source = view.lines[y] + first_line;
		int id = view.line_ids[source];
		if (view.shown_ids[y] == id)
			continue;
		memcpy(top + (size_t)y * view.surface->pitch, view.grown + line_bytes * source, line_bytes);
		view.shown_ids[y] = id;
		// Runs of changed lines a few lines apart go to the display as one: each costs a request.
		if (run_start >= 0 && y - run_end > RUN_GAP) {
			view.changed.push_back(
				{view.place.x, view.place.y + run_start, view.place.w, run_end - run_start + 1});
			run_start = -1;
		}
		if (run_start < 0)
			run_start = y;
		run_end = y;
	}
	if (run_start >= 0)
		view.changed.push_back({view.place.x, view.place.y + run_start, view.place.w, run_end - run_start + 1});
	if (locked)
		SDL_UnlockSurface(view.surface);
}

std::vector<view_run> view_runs(const surface_view &view, int first_line)
{
	std::vector<view_run> runs;
	for (int y = 0; y < view.place.h; y++) {
		int source = view.lines[y] + first_line;
		if (!runs.empty() && runs.back().source + runs.back().count == source)
			runs.back().count++;
		else
			runs.push_back({source, y, 1});
	}
	return runs;
}
