// The SDL2 window: the VGA picture scaled to a 4:3 window with sharp dots,
// frames paced by the display's refresh where presents are synced to it and
// by a 70.086 Hz timer elsewhere, and the window's keys as the PC's BIOS gives them.
// The picture of rows 0 to 26 is drawn only when cells, cursor or blinking
// change; each frame a presenter shows the window of it at the preset row scan.
#include "exit_status.h"
#include "window_frontend.h"

#include <SDL.h>
#include <stdio.h>

#include <string>

#include "keyboard_break.h"
#include "machine.h"
#include "pacer.h"
#include "picture.h"
#include "presenter.h"
#include "surface_presenter.h"
#include "tall_picture.h"
#include "title.h"
#include "x_title.h"
#include "refresh_pacing.h"
#include "video_start.h"
#include "window_input.h"
#include "window_size.h"
#include "x_watch.h"

namespace {

class window : public frontend, public key_source, public input_screen {
public:
	const vga_font *font = nullptr;

	bool open() override;
	void retrace(const vga_adapter &vga, const run_status &status) override;
	void paused(const run_status &status) override;
	void poll_events() override { input.pump(); }
	void close(int status) override;
	key_source *keyboard() override { return this; }
	bool ready(uint64_t frame) override;
	bool read(uint64_t frame, uint8_t &value) override;

	void exposed() override
	{
		if (shown_by)
			shown_by->exposed();
	}
	void show_again() override;
	void show_at(uint64_t frame) override;
	bool blinking() const override { return tall.blinks(); }

private:
	void show_title(const run_status &status);
	void draw(picture_change change);
	void present();

	SDL_Window *sdl_window = nullptr;
	presenter *shown_by = nullptr;
	window_input input{*this};
	refresh_pacing pacing;
	// What the window shows: the tall picture of the frame shown last, at this line.
	tall_picture tall;
	int shown_line = 0;
	uint64_t shown_frame = 0;
	std::string shown_title;
};

bool window::open()
{
	SDL_Rect usable = {0, 0, 1024, 768};
	SDL_GetDisplayUsableBounds(0, &usable);
	window_size size = window_opening_size(usable.w, usable.h);
	shown_title = title_text(machine_status());
	sdl_window = SDL_CreateWindow(shown_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
				      size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
	if (sdl_window) {
		x_watch(sdl_window);
		shown_by = presenter_open(sdl_window);
		x_watch_opened();
	}
	// A window lost while it opened shows nothing; the break its loss asked for ends the run.
	if (x_window_lost())
		return true;
	if (!shown_by) {
		fprintf(stderr, "quorla: cannot open the window: %s\n", SDL_GetError());
		return false;
	}
	input.attach(sdl_window);
	// Set again now that the window is the one shown: SDL gave its older name raw bytes.
	window_title(sdl_window, shown_title);
	SDL_SetWindowMinimumSize(sdl_window, PICTURE_WIDTH / 2, PICTURE_WIDTH * 3 / 8);
	SDL_StartTextInput();
	int rate = shown_by->synced_refresh_rate();
	pacing_start(pacing, rate > 0, rate);
	if (!pacing.synced)
		shown_by->stop_sync();
	return true;
}

void window::close(int)
{
	// With the server gone there is nothing left to free on it, and no request may be made.
	if (x_server_lost())
		return;
	delete shown_by;
	shown_by = nullptr;
	if (sdl_window)
		x_watch_destroy(sdl_window);
	sdl_window = nullptr;
	SDL_Quit();
}

// Draws the tall picture, changed so since it was drawn last, at the line shown.
void window::draw(picture_change change)
{
	if (shown_by->draw(tall, change, shown_line))
		return;
	// The presenter can draw no more: the window's surface by SDL's own way takes over.
	delete shown_by;
	shown_by = surface_presenter_open(sdl_window);
	if (!shown_by) {
		fprintf(stderr, "quorla: cannot draw into the window: %s\n", SDL_GetError());
		break_request(EXIT_BREAK);
		return;
	}
	shown_by->draw(tall, PICTURE_OTHER, shown_line);
}

// Shows what was drawn, and finds out whether presents really wait for the display.
void window::present()
{
	if (!shown_by || x_window_gone())
		return;
	shown_by->present();
	bool synced = pacing.synced;
	if (!pacing_presented(pacing, monotonic_ns()) && synced)
		shown_by->stop_sync();
}

// Names the document in the window's title, with how far it has rolled, whenever that changes.
void window::show_title(const run_status &status)
{
	std::string title = title_text(status);
	if (shown_title != title) {
		shown_title = title;
		window_title(sdl_window, title);
	}
}

void window::paused(const run_status &status)
{
	if (!x_window_lost())
		show_title(status);
}

void window::retrace(const vga_adapter &vga, const run_status &status)
{
	// A lost window shows nothing more; the break its loss asked for ends the run.
	if (!shown_by || x_window_gone())
		return;
	shown_frame = status.frame;
	show_title(status);
	picture_change change = tall.update(vga, *font, shown_frame);
	shown_line = picture_first_line(vga);
	draw(change);
	sleep_until_ns(pacing_present_due(pacing, monotonic_ns()));
	present();
	input.pump();
}

// While the frame stands still its presents say nothing of the display's pacing.
void window::show_again()
{
	if (!shown_by || !tall.has_picture() || x_window_gone())
		return;
	draw(PICTURE_SAME);
	if (shown_by && !x_window_gone())
		shown_by->present();
}

void window::show_at(uint64_t frame)
{
	if (!shown_by || x_window_gone())
		return;
	picture_change change = tall.update_frame(*font, frame);
	if (change == PICTURE_SAME)
		return;
	draw(change);
	if (shown_by && !x_window_gone())
		shown_by->present();
}

bool window::ready(uint64_t)
{
	input.pump();
	return input.has_key();
}

bool window::read(uint64_t, uint8_t &value)
{
	// The emulated clock stands still while the reader waits; blinking goes on in real time.
	return input.wait_key(shown_frame, value);
}

window screen;

}

frontend *window_frontend(const vga_font &font, bool asked)
{
	screen.font = &font;
	if (!video_start(asked))
		return nullptr;
	return &screen;
}
