#include "exit_status.h"
#include "window_input.h"

#include "keyboard_break.h"
#include "pacer.h"
#include "picture.h"
#include "vga.h"
#include "window_keys.h"
#include "x_desktop.h"
#include "x_watch.h"

blink_wait blink_wait_at(uint64_t frame, int64_t since_ns, int64_t now_ns)
{
	int64_t elapsed = now_ns - since_ns;
	blink_wait wait;
	wait.frame = frame + (uint64_t)(elapsed / VGA_FRAME_NS);
	uint64_t next = picture_next_phase(wait.frame);
	wait.timeout_ms = (int)(((int64_t)(next - frame) * VGA_FRAME_NS - elapsed) / 1000000) + 1;
	return wait;
}

void window_input::pump()
{
	// A lost window's events are not for SDL to handle: the run ends by the break its loss asked for.
	if (x_window_gone())
		return;
	SDL_Event event;
	while (SDL_PollEvent(&event))
		handle(event);
}

bool window_input::handle(const SDL_Event &event)
{
	switch (event.type) {
	case SDL_QUIT:
		break_request(EXIT_BREAK);
		break;
	case SDL_WINDOWEVENT:
		if (event.window.event == SDL_WINDOWEVENT_CLOSE)
			break_request(EXIT_BREAK);
		// The window still holds every dot; the display has lost them.
		if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
			screen.exposed();
		return event.window.event == SDL_WINDOWEVENT_EXPOSED ||
		       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
	case SDL_KEYDOWN:
		on_key(event.key.keysym);
		break;
	case SDL_TEXTINPUT:
		on_text(event.text.text);
		break;
	case SDL_SYSWMEVENT:
		x_watch_message(event.syswm.msg);
		break;
	}
	return false;
}

void window_input::toggle_full_screen()
{
	// With no window manager to honour it, SDL's full screen leaves the X window as it was while
	// SDL takes it for the display's size; the window then covers the display by itself instead.
	if (own_full_screen || !window_manager_present(window)) {
		if (own_full_screen) {
			SDL_SetWindowSize(window, windowed.w, windowed.h);
			SDL_SetWindowPosition(window, windowed.x, windowed.y);
		} else {
			SDL_Rect display;
			if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0)
				return;
			SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
			SDL_GetWindowSize(window, &windowed.w, &windowed.h);
			SDL_SetWindowPosition(window, display.x, display.y);
			SDL_SetWindowSize(window, display.w, display.h);
		}
		own_full_screen = !own_full_screen;
		return;
	}
	bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
	SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void window_input::on_key(const SDL_Keysym &sym)
{
	pc_key key = window_key_press(sym);
	drop_text = key.takes_text;
	if (key.brk)
		break_request(EXIT_BREAK);
	if (key.full_screen)
		toggle_full_screen();
	keys.insert(keys.end(), key.values, key.values + key.count);
}

void window_input::on_text(const char *text)
{
	if (drop_text) {
		drop_text = false;
		return;
	}
	uint8_t values[SDL_TEXTINPUTEVENT_TEXT_SIZE];
	size_t count = window_text_keys(text, values, sizeof values);
	keys.insert(keys.end(), values, values + count);
}

bool window_input::wait_key(uint64_t frame, uint8_t &value)
{
	int64_t since = monotonic_ns();
	uint64_t shown_frame = frame;
	bool show_again = false;
	for (;;) {
		// Whichever call took the event: a size set here (full screen) comes at once, before the wait.
		if (show_again)
			screen.show_again();
		show_again = false;
		if (!x_window_gone()) {
			SDL_Event event;
			while (SDL_PollEvent(&event))
				show_again |= handle(event);
		}
		if (break_pending())
			return false;
		if (!keys.empty())
			break;
		if (show_again)
			continue;
		bool blinking = screen.blinking();
		blink_wait wait = blink_wait_at(frame, since, monotonic_ns());
		int timeout_ms = blinking ? wait.timeout_ms : 1000;
		SDL_Event event;
		if (!x_watch_wait(timeout_ms) && SDL_WaitEventTimeout(&event, timeout_ms))
			show_again = handle(event);
		wait = blink_wait_at(frame, since, monotonic_ns());
		if (blinking && picture_phase(wait.frame) != picture_phase(shown_frame)) {
			screen.show_at(wait.frame);
			shown_frame = wait.frame;
		}
	}
	value = keys.front();
	keys.pop_front();
	return true;
}
