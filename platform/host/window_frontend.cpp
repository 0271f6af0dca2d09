// The SDL2 window: the VGA picture scaled to a 4:3 window with sharp dots,
// frames paced by the display's refresh where presents are synced to it and
// by a 70.086 Hz timer elsewhere, and the window's keys as the PC's BIOS gives them.
// The picture of rows 0 to 26 is drawn only when cells, cursor or blinking
// change; each frame shows the window of it at the preset row scan, through
// the GPU where there is one and straight into the window's surface where
// the GL would be drawn by the processor anyway; on an X server with shared
// memory the server takes each frame's lines from the grown picture itself.
#include "frontend.h"

#include <SDL.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <deque>

#include "brk.h"
#include "cp437.h"
#include "font.h"
#include "pacer.h"
#include "pc_keys.h"
#include "picture.h"
#include "surface_view.h"
#include "x_view.h"

#define VGA_RATE 70.086
#define SHIFT_TAB_SCAN_CODE 0x0F
// Presents that return sooner than this share of a refresh are not waiting for it.
#define UNSYNCED_SHARE 0.5
#define SYNC_PROBE_PRESENTS 30
#define TALL_CELLS (TALL_PICTURE_HEIGHT / 16 * 80)

namespace {

// The character code a typed Unicode character has in code page 437; 0 when it has none.
uint8_t cp437_code(uint32_t code_point)
{
	for (int code = 0x20; code < 0x100; code++) {
		if (cp437_unicode[code] == code_point)
			return (uint8_t)code;
	}
	for (int code = 1; code < 0x20; code++) {
		if (cp437_unicode[code] == code_point)
			return (uint8_t)code;
	}
	return 0;
}

// False when the machine has no graphics device for a GL to draw with: any GL there is the processor's.
bool have_graphics_device()
{
	return access("/dev/dri", F_OK) == 0 || access("/dev/nvidiactl", F_OK) == 0;
}

// True when the renderer's drawing is done by the processor: SDL's own, or a software GL.
bool software_rasteriser(SDL_Renderer *renderer)
{
	SDL_RendererInfo info;
	if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED) ||
	    strcmp(info.name, "software") == 0)
		return true;
	if (strncmp(info.name, "opengl", 6) != 0)
		return false;
	typedef const unsigned char *(*get_string_function)(unsigned name);
	const unsigned gl_renderer = 0x1F01;
	get_string_function get_string = (get_string_function)SDL_GL_GetProcAddress("glGetString");
	const char *name = get_string ? (const char *)get_string(gl_renderer) : nullptr;
	return name && (strstr(name, "llvmpipe") || strstr(name, "softpipe") || strstr(name, "swrast"));
}

// How the tall picture of a frame differs from the one drawn last.
enum picture_change { PICTURE_SAME, PICTURE_ROLLED, PICTURE_OTHER };

class window : public frontend, public key_source {
public:
	vga_font font;

	void open() override;
	void retrace(const vga_adapter &vga, uint64_t frame) override;
	void close() override;
	key_source *keyboard() override { return this; }
	bool ready(uint64_t frame) override;
	bool read(uint64_t frame, uint8_t &value) override;

private:
	picture_change picture_changed(const vga_adapter &vga, uint64_t frame);
	void draw(const vga_adapter &vga, uint64_t frame);
	void draw_texture(int first_line);
	void draw_surface(int first_line);
	void flip();
	void present();
	void handle_events();
	void handle(const SDL_Event &event);
	void on_key(const SDL_Keysym &key);
	void on_text(const char *text);
	void push_extended(uint8_t scan_code);
	void toggle_full_screen();

	SDL_Window *sdl_window = nullptr;
	SDL_Renderer *renderer = nullptr;
	SDL_Texture *picture = nullptr;   // the tall picture's 720x432 dots
	SDL_Texture *enlarged = nullptr;  // the dots grown by whole numbers, smoothed down to the window
	int enlarged_x = 0, enlarged_y = 0;
	bool smooth_steps = true;         // the dots are grown in two steps rather than one
	uint8_t tall[TALL_PICTURE_BYTES];
	bool on_surface = false;          // drawn into the window's surface, not through a renderer
	surface_view view;
	x_view *x = nullptr;              // the surface's picture put by the X server from shared memory
	int shown_line = 0;               // the tall picture's line at the top of the place

	// What the tall picture was drawn from.
	bool drawn = false;
	uint16_t drawn_cells[TALL_CELLS];
	uint8_t drawn_cursor[4];
	int drawn_phase = 0;
	bool picture_new = false;         // drawn, and not yet taken by the texture or the surface
	bool picture_rolled = false;      // and the one taken last moved up a row is all that changed

	bool vsync = false;
	int refreshes_per_frame = 1;
	int64_t refresh_ns = 0;
	int64_t last_present = 0;
	int presents = 0, quick_presents = 0;
	frame_pacer pacer = {};

	const vga_adapter *shown = nullptr;
	uint64_t shown_frame = 0;
	std::deque<uint8_t> keys;
	bool drop_text = false;   // the text of a key already taken as a command or Alt key
};

void window::open()
{
	SDL_Rect usable = {0, 0, 1024, 768};
	SDL_GetDisplayUsableBounds(0, &usable);
	// The largest 4:3 window of whole-numbered scan line heights that leaves room on the desktop, so
	// that the rolling lines keep their shape; on a small desktop 720x540, every dot of a line its own.
	struct size {
		int width, height;
	};
	size chosen = {720, 540};
	for (size candidate : {size{2133, 1600}, size{1600, 1200}, size{1067, 800}}) {
		if (candidate.height * 10 <= usable.h * 9 && candidate.width * 10 <= usable.w * 9) {
			chosen = candidate;
			break;
		}
	}
	sdl_window = SDL_CreateWindow("quorla", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, chosen.width,
				      chosen.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
	// Without a graphics device no GL is even tried: loading a software one costs start-up time and memory.
	bool surface_first = !have_graphics_device();
	if (sdl_window && !surface_first)
		renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_PRESENTVSYNC);
	// A GL drawn by the processor copies every dot of the window several times a frame; the window's own
	// surface takes only the dots that changed, and the copy into the display server.
	if (sdl_window && (surface_first || (renderer && software_rasteriser(renderer)))) {
		if (renderer)
			SDL_DestroyRenderer(renderer);
		renderer = nullptr;
		// Left to itself SDL would put the surface on a GL texture again; X11's own takes shared memory.
		SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
		SDL_Surface *surface = SDL_GetWindowSurface(sdl_window);
		on_surface = surface && view_attach(view, surface);
		if (on_surface)
			x = x_view_open(sdl_window, surface->format);
		if (!on_surface)
			renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_PRESENTVSYNC);
	}
	if (renderer)
		picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
					    PICTURE_WIDTH, TALL_PICTURE_HEIGHT);
	if (!picture && !on_surface) {
		fprintf(stderr, "quorla: cannot open the window: %s\n", SDL_GetError());
		break_now(1);
	}
	SDL_SetWindowMinimumSize(sdl_window, PICTURE_WIDTH / 2, PICTURE_WIDTH * 3 / 8);
	SDL_StartTextInput();
	if (on_surface)
		return;
	SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
	// Where the processor draws every dot itself, the second scaling step would cost more than the picture.
	smooth_steps = !software_rasteriser(renderer);

	SDL_RendererInfo info;
	SDL_DisplayMode mode;
	if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
	    SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(sdl_window), &mode) == 0 && mode.refresh_rate >= 40) {
		vsync = true;
		refresh_ns = (int64_t)(1e9 / mode.refresh_rate);
		refreshes_per_frame = (int)lround(mode.refresh_rate / VGA_RATE);
		if (refreshes_per_frame < 1)
			refreshes_per_frame = 1;
	} else {
		SDL_RenderSetVSync(renderer, 0);
	}
}

void window::close()
{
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
	enlarged = picture = nullptr;
	renderer = nullptr;
	sdl_window = nullptr;
	SDL_Quit();
}

// How the tall picture of this frame differs from the one drawn last: not at all, by its cells moved up one
// row and nothing else but its bottom rows, or otherwise: in cells, cursor or blink phase.
picture_change window::picture_changed(const vga_adapter &vga, uint64_t frame)
{
	const uint8_t cursor[4] = {vga.crtc[CRTC_CURSOR_START], vga.crtc[CRTC_CURSOR_END], vga.crtc[CRTC_CURSOR_HIGH],
				   vga.crtc[CRTC_CURSOR_LOW]};
	// The frame number counts only while something blinks.
	int phase = picture_blinks(vga) ? picture_phase(frame) : -1;
	bool same_rest = drawn && phase == drawn_phase && memcmp(cursor, drawn_cursor, sizeof cursor) == 0;
	if (same_rest && memcmp(vga.cells, drawn_cells, sizeof drawn_cells) == 0)
		return PICTURE_SAME;
	// With nothing blinking and no cursor, each row's lines depend on that row's cells alone.
	bool rolled = same_rest && phase < 0 &&
		      memcmp(vga.cells, drawn_cells + 80, sizeof drawn_cells - 80 * ROLL_NEW_ROWS * sizeof drawn_cells[0]) == 0;
	memcpy(drawn_cells, vga.cells, sizeof drawn_cells);
	memcpy(drawn_cursor, cursor, sizeof cursor);
	drawn_phase = phase;
	drawn = true;
	return rolled ? PICTURE_ROLLED : PICTURE_OTHER;
}

// Draws the picture of this frame into the window's back buffer or surface, at 4:3 in the middle.
void window::draw(const vga_adapter &vga, uint64_t frame)
{
	picture_change change = picture_changed(vga, frame);
	if (change == PICTURE_ROLLED) {
		picture_roll_tall(vga, font, frame, tall);
		// The surface may move its grown picture a row too, unless it has not taken the one before.
		picture_rolled = !picture_new;
		picture_new = true;
	} else if (change == PICTURE_OTHER) {
		picture_draw_tall(vga, font, frame, tall);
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
			view_roll_picture(view, tall);
		else
			view_set_picture(view, tall);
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
		SDL_UpdateTexture(picture, nullptr, tall, PICTURE_WIDTH * 4);
	picture_new = false;
	picture_rolled = false;
	SDL_Rect source = {0, first_line, PICTURE_WIDTH, PICTURE_HEIGHT};

	int width, height;
	SDL_GetRendererOutputSize(renderer, &width, &height);
	SDL_Rect place = picture_place(width, height);
	SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
	SDL_RenderClear(renderer);

	// Dots grown by whole numbers stay square-edged; only the last, smaller step blends.
	int grow_x = (place.w + PICTURE_WIDTH - 1) / PICTURE_WIDTH;
	int grow_y = (place.h + PICTURE_HEIGHT - 1) / PICTURE_HEIGHT;
	bool exact = place.w == grow_x * PICTURE_WIDTH && place.h == grow_y * PICTURE_HEIGHT;
	if (!smooth_steps)
		exact = true;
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
	int64_t now = monotonic_ns();
	if (vsync && presents < SYNC_PROBE_PRESENTS) {
		if (presents > 0 && now - last_present < (int64_t)(refresh_ns * UNSYNCED_SHARE))
			quick_presents++;
		if (++presents == SYNC_PROBE_PRESENTS && quick_presents > SYNC_PROBE_PRESENTS / 2) {
			// A display that claims sync but does not wait (a hidden window, some servers): pace by the clock.
			vsync = false;
			SDL_RenderSetVSync(renderer, 0);
		}
	}
	last_present = now;
}

void window::retrace(const vga_adapter &vga, uint64_t frame)
{
	shown = &vga;
	shown_frame = frame;
	draw(vga, frame);
	if (vsync) {
		// Every present waits for one refresh; the refreshes between frames go by without one.
		if (refreshes_per_frame > 1 && last_present)
			sleep_until_ns(last_present + refresh_ns * (refreshes_per_frame - 1) + refresh_ns / 2);
		present();
	} else {
		if (pacer.started)
			pacer_wait(pacer);
		else
			pacer_start(pacer);
		present();
	}
	handle_events();
}

void window::handle_events()
{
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
		break;
	case SDL_KEYDOWN:
		on_key(event.key.keysym);
		break;
	case SDL_TEXTINPUT:
		on_text(event.text.text);
		break;
	}
}

void window::push_extended(uint8_t scan_code)
{
	keys.push_back(0);
	keys.push_back(scan_code);
}

void window::toggle_full_screen()
{
	bool full = SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_FULLSCREEN;
	SDL_SetWindowFullscreen(sdl_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void window::on_key(const SDL_Keysym &key)
{
	struct extended_binding {
		SDL_Keycode sym;
		extended_key key;
		bool keypad;   // a keypad key, which moves only while Num Lock is off
	};
	static const extended_binding bindings[] = {
		{SDLK_UP, KEY_UP, false}, {SDLK_DOWN, KEY_DOWN, false}, {SDLK_LEFT, KEY_LEFT, false},
		{SDLK_RIGHT, KEY_RIGHT, false}, {SDLK_HOME, KEY_HOME, false}, {SDLK_END, KEY_END, false},
		{SDLK_PAGEUP, KEY_PAGE_UP, false}, {SDLK_PAGEDOWN, KEY_PAGE_DOWN, false},
		{SDLK_INSERT, KEY_INSERT, false}, {SDLK_DELETE, KEY_DELETE, false},
		{SDLK_F1, KEY_F1, false}, {SDLK_F2, KEY_F2, false}, {SDLK_F3, KEY_F3, false}, {SDLK_F4, KEY_F4, false},
		{SDLK_F5, KEY_F5, false}, {SDLK_F6, KEY_F6, false}, {SDLK_F7, KEY_F7, false}, {SDLK_F8, KEY_F8, false},
		{SDLK_F9, KEY_F9, false}, {SDLK_F10, KEY_F10, false}, {SDLK_F11, KEY_F11, false},
		{SDLK_F12, KEY_F12, false},
		{SDLK_KP_8, KEY_UP, true}, {SDLK_KP_2, KEY_DOWN, true}, {SDLK_KP_4, KEY_LEFT, true},
		{SDLK_KP_6, KEY_RIGHT, true}, {SDLK_KP_7, KEY_HOME, true}, {SDLK_KP_1, KEY_END, true},
		{SDLK_KP_9, KEY_PAGE_UP, true}, {SDLK_KP_3, KEY_PAGE_DOWN, true}, {SDLK_KP_0, KEY_INSERT, true},
		{SDLK_KP_PERIOD, KEY_DELETE, true},
	};
	drop_text = false;
	bool ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT;
	SDL_Keycode sym = key.sym;

	if (ctrl && (sym == SDLK_c || key.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE)) {
		break_request(BREAK_STATUS);
		return;
	}
	if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
		toggle_full_screen();
		drop_text = true;
		return;
	}
	if (alt && !ctrl && ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9))) {
		push_extended(alt_scan_code((char)sym));
		drop_text = true;
		return;
	}
	if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
		keys.push_back((uint8_t)(sym - SDLK_a + 1));
		drop_text = true;
		return;
	}
	switch (sym) {
	case SDLK_ESCAPE: keys.push_back(0x1B); return;
	case SDLK_RETURN:
	case SDLK_KP_ENTER: keys.push_back(0x0D); return;
	case SDLK_BACKSPACE: keys.push_back(0x08); return;
	case SDLK_TAB:
		if (key.mod & KMOD_SHIFT)
			push_extended(SHIFT_TAB_SCAN_CODE);
		else
			keys.push_back(0x09);
		return;
	}
	for (const extended_binding &binding : bindings) {
		if (binding.sym == sym && !(binding.keypad && (key.mod & KMOD_NUM))) {
			push_extended(extended_scan_code(binding.key));
			return;
		}
	}
}

void window::on_text(const char *text)
{
	if (drop_text) {
		drop_text = false;
		return;
	}
	// Characters come as typed, whatever the layout; each becomes its code page 437 code.
	const uint8_t *p = (const uint8_t *)text;
	while (*p) {
		uint32_t code_point = *p;
		int length = *p < 0x80 ? 1 : (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : 4;
		if (length > 1)
			code_point = *p & (0x7F >> length);
		int i = 1;
		for (; i < length && (p[i] & 0xC0) == 0x80; i++)
			code_point = code_point << 6 | (p[i] & 0x3F);
		p += i;
		uint8_t code = cp437_code(code_point);
		if (code)
			keys.push_back(code);
	}
}

bool window::ready(uint64_t)
{
	handle_events();
	break_check();
	return !keys.empty();
}

bool window::read(uint64_t, uint8_t &value)
{
	// The emulated clock stands still while the reader waits; blinking goes on in real time.
	int64_t since = monotonic_ns();
	uint64_t blink_frame = shown_frame;
	for (;;) {
		handle_events();
		break_check();
		if (!keys.empty())
			break;
		int timeout = 1000;
		bool blinking = shown && picture_blinks(*shown);
		if (blinking) {
			uint64_t frames = (uint64_t)((monotonic_ns() - since) / VGA_FRAME_NS);
			uint64_t next = ((shown_frame + frames) / 8 + 1) * 8;
			timeout = (int)(((int64_t)(next - shown_frame) * VGA_FRAME_NS - (monotonic_ns() - since)) / 1000000) + 1;
		}
		SDL_Event event;
		if (SDL_WaitEventTimeout(&event, timeout)) {
			handle(event);
			bool exposed = event.type == SDL_WINDOWEVENT &&
				       (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
					event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
			if (exposed && shown) {
				draw(*shown, blink_frame);
				flip();
			}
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

frontend *window_frontend()
{
	static window screen;
	const char *display = getenv("PC_DISPLAY");
	bool asked = display && strcmp(display, "window") == 0;
	const char *font_path = getenv("PC_FONT");
	if (font_path && *font_path) {
		char error[320];
		if (!font_load(font_path, screen.font, error, sizeof error)) {
			fprintf(stderr, "quorla: PC_FONT names no usable 8x16 console font: %s\n", error);
			exit(1);
		}
	} else if (!font_load_system(screen.font)) {
		if (asked)
			fprintf(stderr, "quorla: no 8x16 console font found for the window; install console-data or set PC_FONT\n");
		return nullptr;
	}
	// Unasked, only a desktop counts as a graphical display, never the console's own frame buffer.
	if (!asked && !(getenv("DISPLAY") && *getenv("DISPLAY")) &&
	    !(getenv("WAYLAND_DISPLAY") && *getenv("WAYLAND_DISPLAY")))
		return nullptr;
	// The emulated PC takes Ctrl-C and the signals as breaks itself.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	if (SDL_Init(SDL_INIT_VIDEO) != 0)
		return nullptr;
	// A run that never opens the window still lets go of the display.
	atexit(SDL_Quit);
	const char *driver = SDL_GetCurrentVideoDriver();
	if (!asked && driver && (strcmp(driver, "x11") != 0 && strcmp(driver, "wayland") != 0)) {
		SDL_Quit();
		return nullptr;
	}
	return &screen;
}
