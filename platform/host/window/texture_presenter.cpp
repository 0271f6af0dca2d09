#include "texture_presenter.h"

#include <string.h>

#include "picture.h"
#include "window_renderer.h"
#include "window_size.h"
#include "x_watch.h"

#define TEXTURE_FORMAT SDL_PIXELFORMAT_RGBA32

namespace {

class texture_presenter : public presenter {
public:
	texture_presenter(SDL_Window *window, SDL_Renderer *renderer, SDL_Texture *texture);
	~texture_presenter() override;
	bool draw(const tall_picture &tall, picture_change change, int first_line) override;
	void present() override { SDL_RenderPresent(renderer); }
	int synced_refresh_rate() override;
	void stop_sync() override { SDL_RenderSetVSync(renderer, 0); }

private:
	void take(const uint8_t *tall);

	SDL_Window *window;
	SDL_Renderer *renderer;
	SDL_Texture *texture;              // the tall picture's 720x432 dots
	SDL_Texture *enlarged = nullptr;   // the dots grown by whole numbers, smoothed down to the window
	int enlarged_x = 0, enlarged_y = 0;
	bool two_step_scaling;   // the dots are grown by whole numbers, then smoothed down to the window
	bool have_picture = false;
	uint32_t colours[16];   // the VGA's colours as the texture's dots
};

texture_presenter::texture_presenter(SDL_Window *window, SDL_Renderer *renderer, SDL_Texture *texture)
    : window(window), renderer(renderer), texture(texture)
{
	SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
	// Where the processor draws every dot itself, the second scaling step would cost more than the picture.
	two_step_scaling = !software_rasteriser(renderer);
	SDL_PixelFormat *format = SDL_AllocFormat(TEXTURE_FORMAT);
	for (int i = 0; i < 16; i++)
		colours[i] = format ? SDL_MapRGB(format, (uint8_t)(vga_colours[i] >> 16),
						 (uint8_t)(vga_colours[i] >> 8), (uint8_t)vga_colours[i])
				    : 0;
	SDL_FreeFormat(format);
}

int texture_presenter::synced_refresh_rate()
{
	SDL_RendererInfo info;
	SDL_DisplayMode mode;
	if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_PRESENTVSYNC) ||
	    SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0)
		return 0;
	return mode.refresh_rate;
}

// Turns the tall picture's indices into the texture's dots.
void texture_presenter::take(const uint8_t *tall)
{
	void *pixels;
	int pitch;
	if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
		return;
	for (int y = 0; y < TALL_PICTURE_HEIGHT; y++) {
		uint32_t *out = (uint32_t *)(void *)((uint8_t *)pixels + (size_t)y * pitch);
		const uint8_t *in = tall + (size_t)y * PICTURE_WIDTH;
		for (int x = 0; x < PICTURE_WIDTH; x++)
			out[x] = colours[in[x]];
	}
	SDL_UnlockTexture(texture);
	have_picture = true;
}

bool texture_presenter::draw(const tall_picture &tall, picture_change change, int first_line)
{
	// A locked texture's dots are written whole: a roll takes the whole picture as any change does.
	if (change != PICTURE_SAME || !have_picture)
		take(tall.dots());
	// Drawing asks the window's size of the display; a lost window's failed answer would be taken for one.
	if (x_window_gone())
		return true;
	SDL_Rect source = {0, first_line, PICTURE_WIDTH, PICTURE_HEIGHT};

	int width, height;
	SDL_GetRendererOutputSize(renderer, &width, &height);
	SDL_Rect place = picture_place(width, height);
	SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
	SDL_RenderClear(renderer);

	// Dots grown by whole numbers stay square-edged; only the last, smaller step blends.
	picture_growth growth = picture_growth_for(place);
	int grow_x = growth.across, grow_y = growth.down;
	bool exact = growth.exact || !two_step_scaling;
	if (!exact && (grow_x != enlarged_x || grow_y != enlarged_y || !enlarged)) {
		if (enlarged)
			SDL_DestroyTexture(enlarged);
		enlarged = SDL_CreateTexture(renderer, TEXTURE_FORMAT, SDL_TEXTUREACCESS_TARGET, grow_x * PICTURE_WIDTH,
					     grow_y * PICTURE_HEIGHT);
		if (enlarged)
			SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
		enlarged_x = grow_x;
		enlarged_y = grow_y;
	}
	if (!exact && enlarged && SDL_SetRenderTarget(renderer, enlarged) == 0) {
		SDL_RenderCopy(renderer, texture, &source, nullptr);
		SDL_SetRenderTarget(renderer, nullptr);
		SDL_RenderCopy(renderer, enlarged, nullptr, &place);
	} else {
		SDL_RenderCopy(renderer, texture, &source, &place);
	}
	return true;
}

texture_presenter::~texture_presenter()
{
	if (enlarged)
		SDL_DestroyTexture(enlarged);
	SDL_DestroyTexture(texture);
	SDL_DestroyRenderer(renderer);
}

}

presenter *texture_presenter_open(SDL_Window *window, SDL_Renderer *renderer)
{
	SDL_Texture *texture = SDL_CreateTexture(renderer, TEXTURE_FORMAT, SDL_TEXTUREACCESS_STREAMING, PICTURE_WIDTH,
						 TALL_PICTURE_HEIGHT);
	if (!texture) {
		SDL_DestroyRenderer(renderer);
		return nullptr;
	}
	return new texture_presenter(window, renderer, texture);
}
