#include "exit_status.h"
#include "x_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "keyboard_break.h"

static Display *watched_display;
static Window watched;
static bool window_lost, server_lost;
static XErrorHandler earlier_handler;

// An error about the window means it is gone; any other is for the handler before.
static int on_error(Display *display, XErrorEvent *error)
{
	if (watched && error->resourceid == watched) {
		window_lost = true;
		break_request(EXIT_BREAK);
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
	watched = info.info.x11.window;
	XErrorHandler before = XSetErrorHandler(on_error);
	if (before != on_error)
		earlier_handler = before;
	XSetIOErrorHandler(on_connection_lost);
	XSetIOErrorExitHandler(info.info.x11.display, after_connection_lost, nullptr);
}

void x_watch_settle()
{
	if (watched_display && !server_lost)
		XSync(watched_display, False);
}

bool x_window_lost()
{
	return window_lost;
}

bool x_server_lost()
{
	return server_lost;
}
