// The SDL2 window: the VGA picture scaled to a 4:3 window with sharp dots,
// frames paced by the display's refresh where presents are synced to it and
// by a 70.086 Hz timer elsewhere, and the window's keys as the PC's BIOS gives them.
// The picture of rows 0 to 26 is drawn only when cells, cursor or blinking
// change; each frame shows the window of it at the preset row scan, through
// the GPU where there is one and straight into the window's surface where
// the GL would be drawn by the processor anyway; on an X server with shared
// memory the server takes each frame's lines from the grown picture itself.
#include "window_frontend.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>

#include "keyboard_break.h"
#include "machine.h"
#include "pacer.h"
#include "picture.h"
#include "surface_view.h"
#include "tall_picture.h"
#include "title.h"
#include "window_keys.h"
#include "refresh_pacing.h"
#include "window_renderer.h"
#include "window_size.h"
#include "x_desktop.h"
#include "x_view.h"
#include "x_watch.h"

namespace {

class window : public frontend, public key_source {
public:
	const vga_font *font = nullptr;

	bool open() override;
	void retrace(const vga_adapter &vga, const run_status &status) override;
	void paused(const run_status &status) override;
	void poll_events() override { handle_events(); }
	void show_title(const run_status &status);
	void close(int status) override;
	key_source *keyboard() override { return this; }
	bool ready(uint64_t frame) override;
	bool read(uint64_t frame, uint8_t &value) override;

private:
	void draw(const vga_adapter &vga, uint64_t frame);
	void draw_texture(int first_line);
	void draw_surface(int first_line);
	void flip();
	void present();
	void handle_events();
	void handle(const SDL_Event &event);
	void on_key(const SDL_Keysym &key);
	void on_text(const char *text);
	void toggle_full_screen();

	SDL_Window *sdl_window = nullptr;
	SDL_Renderer *renderer = nullptr;
	SDL_Texture *picture = nullptr;    // the tall picture's 720x432 dots
	SDL_Texture *enlarged = nullptr;   // the dots grown by whole numbers, smoothed down to the window
	int enlarged_x = 0, enlarged_y = 0;
	bool two_step_scaling = true;   // the dots are grown by whole numbers, then smoothed down to the window
	tall_picture tall;
	bool on_surface = false;   // drawn into the window's surface, not through a renderer
	surface_view view;
	x_view *x = nullptr;   // the surface's picture put by the X server from shared memory
	int shown_line = 0;    // the tall picture's line at the top of the place

	bool picture_new = false;      // drawn, and not yet taken by the texture or the surface
	bool picture_rolled = false;   // and the one taken last moved up a row is all that changed

	refresh_pacing pacing;
	bool redraw = false;            // the window was exposed or resized while the frame stands still
	bool own_full_screen = false;   // covering the display by itself, where no window manager does it
	SDL_Rect windowed = {};         // its place before that

	const vga_adapter *shown = nullptr;
	uint64_t shown_frame = 0;
	std::deque<uint8_t> keys;
	std::string shown_title;
	bool drop_text = false;   // the text of a key already taken as a command or Alt key
};

bool window::open()
{
	SDL_Rect usable = {0, 0, 1024, 768};
	SDL_GetDisplayUsableBounds(0, &usable);
	window_size size = window_opening_size(usable.w, usable.h);
	char title[512];
	title_text(machine_status(), title, sizeof title);
	shown_title = title;
	sdl_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
				      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
	if (sdl_window) {
		renderer = choose_renderer(sdl_window);
		if (!renderer) {
			SDL_Surface *surface = SDL_GetWindowSurface(sdl_window);
			on_surface = surface && view_attach(view, surface);
			if (on_surface)
				x = x_view_open(sdl_window, surface->format);
			else
				renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_PRESENTVSYNC);
		}
	}
	// Watched only now: making a GL renderer may have put the window's X window anew.
	if (sdl_window)
		x_watch(sdl_window);
	if (renderer)
		picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
					    PICTURE_WIDTH, TALL_PICTURE_HEIGHT);
	if (!picture && !on_surface) {
		fprintf(stderr, "quorla: cannot open the window: %s\n", SDL_GetError());
		return false;
	}
	SDL_SetWindowMinimumSize(sdl_window, PICTURE_WIDTH / 2, PICTURE_WIDTH * 3 / 8);
	SDL_StartTextInput();
	if (on_surface)
		return true;
	SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
	// Where the processor draws every dot itself, the second scaling step would cost more than the picture.
	two_step_scaling = !software_rasteriser(renderer);

	SDL_RendererInfo info;
	SDL_DisplayMode mode;
	bool synced = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
		      SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(sdl_window), &mode) == 0;
	pacing_start(pacing, synced, synced ? mode.refresh_rate : 0);
	if (!pacing.synced)
		SDL_RenderSetVSync(renderer, 0);
	return true;
}

void window::close(int)
{
	// With the server gone there is nothing left to free on it, and no request may be made.
	if (x_server_lost())
		return;
	x_view_close(x);
	x = nullptr;
	if (enlarged)
		SDL_DestroyTexture(enlarged);
	if (picture)
		SDL_DestroyTexture(picture);
	if (renderer)
		SDL_DestroyRenderer(renderer);
	if (sdl_window)
		SDL_DestroyWindow(sdl_window);
	// A window destroyed from outside makes its destruction here an error too.
	x_watch_settle();
	enlarged = picture = nullptr;
	renderer = nullptr;
	sdl_window = nullptr;
	SDL_Quit();
}

// Draws the picture of this frame into the window's back buffer or surface, at 4:3 in the middle.
void window::draw(const vga_adapter &vga, uint64_t frame)
{
	picture_change change = tall.update(vga, *font, frame);
	if (change == PICTURE_ROLLED) {
		// The surface may move its grown picture a row too, unless it has not taken the one before.
		picture_rolled = !picture_new;
		picture_new = true;
	} else if (change == PICTURE_OTHER) {
		picture_rolled = false;
		picture_new = true;
	}
	if (on_surface)
		draw_surface(picture_first_line(vga));
	else
		draw_texture(picture_first_line(vga));
}

// The surface goes with the window's size: a new one is cleared and takes the picture anew.
void window::draw_surface(int first_line)
{
	SDL_Surface *surface = SDL_GetWindowSurface(sdl_window);
	if (!surface)
		return;
	if (!view_attach(view, surface))
		return;
	if (!view.have_picture || picture_new) {
		if (picture_rolled && view.have_picture)
			view_roll_picture(view, tall.pixels());
		else
			view_set_picture(view, tall.pixels());
		if (x && !x_view_set_picture(x, view)) {
			x_view_close(x);
			x = nullptr;
			view.whole = true;
		}
	}
	picture_new = false;
	picture_rolled = false;
	shown_line = first_line;
	if (!x)
		view_show(view, first_line);
}

void window::draw_texture(int first_line)
{
	if (picture_new)
		SDL_UpdateTexture(picture, nullptr, tall.pixels(), PICTURE_WIDTH * 4);
	picture_new = false;
	picture_rolled = false;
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
		enlarged = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
					     grow_x * PICTURE_WIDTH, grow_y * PICTURE_HEIGHT);
		if (enlarged)
			SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
		enlarged_x = grow_x;
		enlarged_y = grow_y;
	}
	if (!exact && enlarged && SDL_SetRenderTarget(renderer, enlarged) == 0) {
		SDL_RenderCopy(renderer, picture, &source, nullptr);
		SDL_SetRenderTarget(renderer, nullptr);
		SDL_RenderCopy(renderer, enlarged, nullptr, &place);
	} else {
		SDL_RenderCopy(renderer, picture, &source, &place);
	}
}

// Puts what was drawn on the screen: the back buffer, or the surface's changed part.
void window::flip()
{
	if (!on_surface) {
		SDL_RenderPresent(renderer);
		return;
	}
	// Even a frame that changed nothing is presented, so that each one reaches the display once.
	if (x)
		x_view_show(x, view, shown_line, view.whole);
	else if (view.whole)
		SDL_UpdateWindowSurface(sdl_window);
	else
		SDL_UpdateWindowSurfaceRects(sdl_window, view.changed.data(), (int)view.changed.size());
	view.whole = false;
	view.changed.clear();
}

// Shows the back buffer, and finds out whether presents really wait for the display.
void window::present()
{
	flip();
	bool synced = pacing.synced;
	if (!pacing_presented(pacing, monotonic_ns()) && synced)
		SDL_RenderSetVSync(renderer, 0);
}

// Names the document in the window's title, with how far it has rolled, whenever that changes.
void window::show_title(const run_status &status)
{
	char title[512];
	title_text(status, title, sizeof title);
	if (shown_title != title) {
		shown_title = title;
		SDL_SetWindowTitle(sdl_window, title);
	}
}

void window::paused(const run_status &status)
{
	if (!x_window_lost())
		show_title(status);
}

void window::retrace(const vga_adapter &vga, const run_status &status)
{
	uint64_t frame = status.frame;
	// A lost window shows nothing more; the break its loss asked for ends the run.
	if (x_window_lost())
		return;
	shown = &vga;
	shown_frame = frame;
	show_title(status);
	redraw = false;
	draw(vga, frame);
	sleep_until_ns(pacing_present_due(pacing, monotonic_ns()));
	present();
	handle_events();
}

void window::handle_events()
{
	if (x_server_lost())
		return;
	SDL_Event event;
	while (SDL_PollEvent(&event))
		handle(event);
}

void window::handle(const SDL_Event &event)
{
	switch (event.type) {
	case SDL_QUIT:
		break_request(BREAK_STATUS);
		break;
	case SDL_WINDOWEVENT:
		if (event.window.event == SDL_WINDOWEVENT_CLOSE)
			break_request(BREAK_STATUS);
		// The surface still holds every dot; the display has lost them.
		if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
			view.whole = true;
		if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
			redraw = true;
		break;
	case SDL_KEYDOWN:
		on_key(event.key.keysym);
		break;
	case SDL_TEXTINPUT:
		on_text(event.text.text);
		break;
	}
}

void window::toggle_full_screen()
{
	// With no window manager to honour it, SDL's full screen leaves the X window as it was while
	// SDL takes it for the display's size; the window then covers the display by itself instead.
	if (own_full_screen || !window_manager_present(sdl_window)) {
		if (own_full_screen) {
			SDL_SetWindowSize(sdl_window, windowed.w, windowed.h);
			SDL_SetWindowPosition(sdl_window, windowed.x, windowed.y);
		} else {
			SDL_Rect display;
			if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdl_window), &display) != 0)
				return;
			SDL_GetWindowPosition(sdl_window, &windowed.x, &windowed.y);
			SDL_GetWindowSize(sdl_window, &windowed.w, &windowed.h);
			SDL_SetWindowPosition(sdl_window, display.x, display.y);
			SDL_SetWindowSize(sdl_window, display.w, display.h);
		}
		own_full_screen = !own_full_screen;
		return;
	}
	bool full = SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_FULLSCREEN;
	SDL_SetWindowFullscreen(sdl_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void window::on_key(const SDL_Keysym &sym)
{
	window_key key = window_key_press(sym);
	drop_text = key.drop_text;
	if (key.brk)
		break_request(BREAK_STATUS);
	if (key.full_screen)
		toggle_full_screen();
	keys.insert(keys.end(), key.values, key.values + key.count);
}

void window::on_text(const char *text)
{
	if (drop_text) {
		drop_text = false;
		return;
	}
	uint8_t values[SDL_TEXTINPUTEVENT_TEXT_SIZE];
	size_t count = window_text_keys(text, values, sizeof values);
	keys.insert(keys.end(), values, values + count);
}

bool window::ready(uint64_t)
{
	handle_events();
	return !keys.empty();
}

bool window::read(uint64_t, uint8_t &value)
{
	// The emulated clock stands still while the reader waits; blinking goes on in real time.
	int64_t since = monotonic_ns();
	uint64_t blink_frame = shown_frame;
	for (;;) {
		handle_events();
		if (break_pending())
			return false;
		if (!keys.empty())
			break;
		int timeout = 1000;
		bool blinking = shown && picture_blinks(*shown);
		if (blinking) {
			uint64_t frames = (uint64_t)((monotonic_ns() - since) / VGA_FRAME_NS);
			uint64_t next = ((shown_frame + frames) / 8 + 1) * 8;
			timeout = (int)(((int64_t)(next - shown_frame) * VGA_FRAME_NS - (monotonic_ns() - since)) /
					1000000) +
				  1;
		}
		SDL_Event event;
		if (SDL_WaitEventTimeout(&event, timeout))
			handle(event);
		// Whichever call took the event: a size set here (full screen) comes at once, before the wait.
		if (redraw && shown) {
			redraw = false;
			draw(*shown, blink_frame);
			flip();
		}
		uint64_t frame = shown_frame + (uint64_t)((monotonic_ns() - since) / VGA_FRAME_NS);
		if (blinking && frame / 8 != blink_frame / 8 && shown) {
			draw(*shown, frame);
			flip();
			blink_frame = frame;
		}
	}
	value = keys.front();
	keys.pop_front();
	return true;
}

}

namespace {

// Holds back SDL's messages while quorla only looks for a display.
void say_nothing(void *, int, SDL_LogPriority, const char *) {}

bool is_set(const char *name)
{
	const char *value = getenv(name);
	return value && *value;
}

// Starts SDL's video on the first of the drivers that may show a window here and
// opens. Only drivers with somewhere to show are tried: a desktop that says it is
// there, and, asked for by name, the console's own frame buffer; SDL left to its
// own list would end on drivers that show nothing, and its Wayland client speaks
// of a missing one on standard error. A driver the user named is SDL's to take.
bool start_video(bool asked)
{
	const char *drivers[3];
	int count = 0;
	if (is_set("SDL_VIDEODRIVER")) {
		drivers[count++] = nullptr;
	} else {
		if (is_set("WAYLAND_DISPLAY"))
			drivers[count++] = "wayland";
		if (is_set("DISPLAY"))
			drivers[count++] = "x11";
		if (asked)
			drivers[count++] = "kmsdrm";
	}
	SDL_LogOutputFunction output;
	void *output_data;
	SDL_LogGetOutputFunction(&output, &output_data);
	SDL_LogSetOutputFunction(say_nothing, nullptr);
	bool started = false;
	for (int i = 0; i < count && !started; i++) {
		if (drivers[i])
			SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers[i]);
		started = SDL_Init(SDL_INIT_VIDEO) == 0;
		const char *driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
		// A window nobody can see is no window.
		if (started && (!driver || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
			SDL_Quit();
			started = false;
		}
	}
	SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
	SDL_LogSetOutputFunction(output, output_data);
	return started;
}

}

frontend *window_frontend(const vga_font &font, bool asked)
{
	static window screen;
	screen.font = &font;
	// Unasked, only a desktop counts as a graphical display, never the console's own frame buffer.
	if (!asked && !is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY"))
		return nullptr;
	// The emulated PC takes Ctrl-C and the signals as breaks itself.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	if (!start_video(asked))
		return nullptr;
	// A run that never opens the window still lets go of the display, unless the display has gone.
	atexit([] {
		if (!x_server_lost())
			SDL_Quit();
	});
	const char *driver = SDL_GetCurrentVideoDriver();
	if (!asked && driver && (strcmp(driver, "x11") != 0 && strcmp(driver, "wayland") != 0)) {
		SDL_Quit();
		return nullptr;
	}
	return &screen;
}
