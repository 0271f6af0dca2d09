#include "exit_status.h"
#include "x_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "keyboard_break.h"

static Display *watched_display;
static SDL_Window *watched_window;   // null once destroyed
static Window watched_id;            // its X window, as last known
static bool window_lost, server_lost;
static XErrorHandler earlier_handler;
// While the window opens, the first error about anything else, held until it is open.
static bool opening, have_held;
static XErrorEvent held;

static void lose_window()
{
	window_lost = true;
	break_request(EXIT_BREAK);
}

// The window's X window now: SDL puts a new one in its place when it makes a GL renderer.
static Window watched()
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (watched_window && SDL_GetWindowWMInfo(watched_window, &info) && info.subsystem == SDL_SYSWM_X11)
		watched_id = info.info.x11.window;
	return watched_id;
}

// An error about the window means it is gone; any other is for the handler before.
static int on_error(Display *display, XErrorEvent *error)
{
	Window window = watched();
	if (window && error->resourceid == window) {
		lose_window();
		return 0;
	}
	// A window destroyed while SDL makes its GL context fails the context's requests too.
	if (opening) {
		if (!have_held)
			held = *error;
		have_held = true;
		return 0;
	}
	return earlier_handler ? earlier_handler(display, error) : 0;
}

static int on_connection_lost(Display *)
{
	server_lost = window_lost = true;
	break_request(EXIT_BREAK);
	return 0;
}

// Xlib would end the process here; returning leaves the connection dead, and the run ends by the break.
static void after_connection_lost(Display *, void *) {}

void x_watch(SDL_Window *window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	watched_display = info.info.x11.display;
	watched_window = window;
	watched_id = info.info.x11.window;
	opening = true;
	XErrorHandler before = XSetErrorHandler(on_error);
	if (before != on_error)
		earlier_handler = before;
	XSetIOErrorHandler(on_connection_lost);
	XSetIOErrorExitHandler(info.info.x11.display, after_connection_lost, nullptr);
	// SDL selects the window's structure events; their DestroyNotify reaches us this way.
	SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void x_watch_opened()
{
	if (!opening)
		return;
	if (!server_lost)
		XSync(watched_display, False);
	opening = false;
	if (have_held && !x_window_gone() && earlier_handler)
		earlier_handler(watched_display, &held);
	have_held = false;
}

void x_watch_destroy(SDL_Window *window)
{
	if (window != watched_window) {
		SDL_DestroyWindow(window);
		return;
	}
	// Its errors are still known by its last X window once SDL has forgotten it.
	watched();
	watched_window = nullptr;
	SDL_DestroyWindow(window);
	if (!server_lost)
		XSync(watched_display, False);
}

bool x_window_lost()
{
	return window_lost;
}

bool x_window_gone()
{
	if (window_lost || !watched_display)
		return window_lost;
	XEvent event;
	if (XCheckTypedWindowEvent(watched_display, watched(), DestroyNotify, &event))
		lose_window();
	return window_lost;
}

bool x_watch_wait(int timeout_ms)
{
	if (!watched_display)
		return false;
	if (window_lost || XPending(watched_display) > 0)
		return true;
	pollfd connection = {ConnectionNumber(watched_display), POLLIN, 0};
	poll(&connection, 1, timeout_ms);
	return true;
}

void x_watch_message(const SDL_SysWMmsg *message)
{
	if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify &&
	    message->msg.x11.event.xdestroywindow.window == watched())
		lose_window();
}

bool x_server_lost()
{
	return server_lost;
}
