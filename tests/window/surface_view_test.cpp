// The picture grown into a window's surface: sharp dots at 4:3 in the middle,
// black around it, every frame of a roll equal to the picture of its own.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string.h>

#include <vector>

#include "picture.h"
#include "surface_view.h"
#include "window_size.h"

namespace {

// A font whose glyph lines tell code and line apart, with blank lines as real fonts have.
vga_font test_font()
{
	vga_font font;
	for (int c = 0; c < 256; c++)
		for (int l = 0; l < 16; l++)
			font.glyphs[c][l] = l < 2 || l > 13 ? 0 : (uint8_t)(c * 7 + 29 * l);
	return font;
}

// The dot of the surface at x, y, as 0xRRGGBB.
uint32_t surface_dot(SDL_Surface *surface, int x, int y)
{
	const uint8_t *p = (const uint8_t *)surface->pixels + (size_t)y * surface->pitch +
			   (size_t)x * surface->format->BytesPerPixel;
	uint32_t value = 0;
	memcpy(&value, p, surface->format->BytesPerPixel);
	uint8_t r, g, b;
	SDL_GetRGB(value, surface->format, &r, &g, &b);
	return (uint32_t)r << 16 | g << 8 | b;
}

// The colour the surface's format gives the picture's dot at x, y, as 0xRRGGBB.
uint32_t picture_dot(SDL_Surface *surface, const std::vector<uint8_t> &dots, int x, int y)
{
	uint32_t colour = vga_colours[dots[(size_t)y * PICTURE_WIDTH + x]];
	uint8_t r, g, b;
	SDL_GetRGB(SDL_MapRGB(surface->format, (uint8_t)(colour >> 16), (uint8_t)(colour >> 8), (uint8_t)colour),
		   surface->format, &r, &g, &b);
	return (uint32_t)r << 16 | g << 8 | b;
}

// The grown picture's bytes.
std::vector<uint8_t> grown_of(const surface_view &view)
{
	return std::vector<uint8_t>(view.grown, view.grown + view_grown_bytes(view));
}

TEST(SurfaceView, EveryFrameOfARollIsItsPictureGrownWithSharpDots)
{
	struct size_case {
		int width, height;
		uint32_t format;
		SDL_Rect place;      // where the picture must stand
		bool given_memory;   // grown into memory given, as the X server's shared image
	};
	const size_case cases[] = {
		{720, 540, SDL_PIXELFORMAT_RGB888, {0, 0, 720, 540}, false},
		{1067, 800, SDL_PIXELFORMAT_RGB888, {0, 0, 1067, 800}, true},
		{1000, 500, SDL_PIXELFORMAT_RGB888, {167, 0, 666, 500}, false},
		{400, 600, SDL_PIXELFORMAT_ARGB8888, {0, 150, 400, 300}, true},
		{960, 640, SDL_PIXELFORMAT_RGB565, {53, 0, 853, 640}, false},
	};
	vga_font font = test_font();
	vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	vga.crtc[CRTC_CURSOR_START] = 0x2D;
	// Rows of text with blank rows between them, as a document rolls.
	for (int i = 0; i < 27 * 80; i++)
		vga.cells[i] = (i / 80) % 3 == 2 ? 0x5A20 : (uint16_t)(0x5A00 | (0x21 + (i * 13) % 200));
	std::vector<uint8_t> tall(TALL_PICTURE_DOTS), pixels(PICTURE_DOTS);
	for (const size_case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
		SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, c.format);
		ASSERT_NE(surface, nullptr);
		SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x12, 0x34, 0x56));
		surface_view view;
		ASSERT_TRUE(view_attach(view, surface));
		SDL_Rect place = picture_place(c.width, c.height);
		EXPECT_TRUE(SDL_RectEquals(&place, &c.place));
		EXPECT_LE(abs(place.w * 3 - place.h * 4), 4);
		EXPECT_TRUE(SDL_RectEquals(&place, &view.place));
		std::vector<uint8_t> memory(view_grown_bytes(view));
		if (c.given_memory)
			view_grow_into(view, memory.data());

		std::vector<uint32_t> before((size_t)c.width * c.height);
		// Presets as the roll takes them; at 16 the cells move up a row and the preset goes back to 0.
		for (int step : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 31 + 32}) {
			SCOPED_TRACE(testing::Message() << "step " << step);
			int preset = step % 32 % 16;
			if (step == 63)
				preset = 31;
			if (step % 16 == 0) {
				memmove(vga.cells, vga.cells + 80, 27 * 80 * sizeof vga.cells[0]);
				if (step == 0) {
					picture_draw_tall(picture_source_of(vga), font, 0, tall.data());
					view_set_picture(view, tall.data());
					EXPECT_EQ(view.grown == memory.data(), c.given_memory);
				} else {
					// The row that comes in is written below the screen's last one as the cells move.
					for (int i = 25 * 80; i < 26 * 80; i++)
						vga.cells[i] = (uint16_t)(0x5A00 | (0x41 + i % 26));
					// The picture moved up a row is the one drawn and grown anew.
					picture_roll_tall(picture_source_of(vga), font, 0, tall.data());
					view_roll_picture(view, tall.data());
					std::vector<uint8_t> fresh(TALL_PICTURE_DOTS);
					picture_draw_tall(picture_source_of(vga), font, 0, fresh.data());
					ASSERT_EQ(memcmp(tall.data(), fresh.data(), TALL_PICTURE_DOTS), 0);
					SDL_Surface *other =
						SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, c.format);
					ASSERT_NE(other, nullptr);
					surface_view anew;
					ASSERT_TRUE(view_attach(anew, other));
					view_set_picture(anew, fresh.data());
					EXPECT_EQ(grown_of(view), grown_of(anew));
					SDL_FreeSurface(other);
				}
			}
			for (int y = 0; y < c.height; y++)
				for (int x = 0; x < c.width; x++)
					before[(size_t)y * c.width + x] = surface_dot(surface, x, y);
			view_show(view, preset);
			vga.crtc[CRTC_PRESET_ROW_SCAN] = (uint8_t)preset;
			picture_draw(vga, font, 0, pixels.data());
			for (int y = 0; y < c.height; y++) {
				bool listed = false;
				for (const SDL_Rect &r : view.changed)
					listed |= y >= r.y && y < r.y + r.h;
				for (int x = 0; x < c.width; x++) {
					uint32_t dot = surface_dot(surface, x, y);
					bool inside = x >= place.x && x < place.x + place.w && y >= place.y &&
						      y < place.y + place.h;
					// The dot under the middle of each of the surface's dots.
					uint32_t expected =
						!inside ? 0
							: picture_dot(surface, pixels,
								      (2 * (x - place.x) + 1) * PICTURE_WIDTH /
									      (2 * place.w),
								      (2 * (y - place.y) + 1) * PICTURE_HEIGHT /
									      (2 * place.h));
					ASSERT_EQ(dot, expected) << "dot " << x << ", " << y;
					if (!listed) {
						ASSERT_EQ(dot, before[(size_t)y * c.width + x])
							<< "an unlisted change at line " << y;
					}
				}
			}
		}
		SDL_FreeSurface(surface);
	}
}

// The runs that the display server puts from the grown picture make the same place as the copy here.
TEST(SurfaceView, RunsOfTheGrownPictureLayOutThePlaceAsShown)
{
	vga_font font = test_font();
	vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	for (int i = 0; i < 27 * 80; i++)
		vga.cells[i] = (uint16_t)(0x1E00 | (0x21 + (i * 7) % 200));
	std::vector<uint8_t> tall(TALL_PICTURE_DOTS);
	picture_draw_tall(picture_source_of(vga), font, 0, tall.data());
	for (SDL_Point size : {SDL_Point{720, 540}, SDL_Point{1067, 800}, SDL_Point{1000, 500}, SDL_Point{400, 600}}) {
		SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGB888);
		ASSERT_NE(surface, nullptr);
		surface_view view;
		ASSERT_TRUE(view_attach(view, surface));
		view_set_picture(view, tall.data());
		size_t line_bytes = (size_t)view.place.w * 4;
		for (int preset : {0, 1, 7, 15, 31}) {
			SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " preset " << preset);
			view_show(view, preset);
			std::vector<view_run> runs = view_runs(view, preset);
			int next_line = 0;
			for (size_t i = 0; i < runs.size(); i++) {
				const view_run &run = runs[i];
				ASSERT_EQ(run.line, next_line);
				ASSERT_GT(run.count, 0);
				// Runs that could go as one are one.
				if (i > 0) {
					ASSERT_NE(run.source, runs[i - 1].source + runs[i - 1].count);
				}
				for (int k = 0; k < run.count; k++) {
					int y = run.line + k;
					ASSERT_EQ(run.source + k,
						  (2 * y + 1) * PICTURE_HEIGHT / (2 * view.place.h) + preset);
					const uint8_t *shown = (const uint8_t *)surface->pixels +
							       (size_t)(view.place.y + y) * surface->pitch +
							       view.place.x * 4;
					ASSERT_EQ(memcmp(shown, view.grown + line_bytes * (run.source + k), line_bytes),
						  0)
						<< "line " << y;
				}
				next_line += run.count;
			}
			EXPECT_EQ(next_line, view.place.h);
		}
		SDL_FreeSurface(surface);
	}
}

}
