// A window on X lost from outside: destroyed by another client, or its
// server gone. Either ends the run as closing the window does, with a
// keyboard break, instead of Xlib's ending of the process; and a server that
// has gone is asked nothing more. A destroyed window is known by the server's
// word that it was destroyed, looked for before each drawing: Mesa's software
// GL asks a lost window's size, takes its failed answer's unset size as the
// window's and crashes in drawing at it.
#ifndef QUORLA_HOST_X_WATCH_H
#define QUORLA_HOST_X_WATCH_H

#include <SDL.h>
#include <SDL_syswm.h>

// Watches this window's X connection for the loss of the window or of the
// connection; does nothing for a window that is not on X.
void x_watch(SDL_Window *window);

// Ends the window's opening, begun by x_watch: an error about something else
// while it opened is let through now, unless the window was destroyed meanwhile.
void x_watch_opened();

// Destroys the window and takes in every error still on its way from the
// server while the watch handles them, before SDL lets go of the display and
// Xlib's own handler is back: a window destroyed from outside makes its
// destruction here an error too.
void x_watch_destroy(SDL_Window *window);

// True once the window is gone, by either loss.
bool x_window_lost();

// True once the window is gone, by what the server has said so far: asks
// without waiting. To be called before each drawing into the window and
// before SDL is let take in the display's events.
bool x_window_gone();

// Waits at most this many milliseconds for the display to send something, or
// a signal; false, at once, when the window is not on X, where SDL must wait.
// SDL's own wait would handle the unmapping of a destroyed window before
// x_window_gone could see it, and its GLES2 renderer then finishes drawing
// into the lost window.
bool x_watch_wait(int timeout_ms);

// Takes the window's destruction from SDL's queue, where SDL passes on the
// display's own events (SDL_SYSWMEVENT) and would otherwise drop it.
void x_watch_message(const SDL_SysWMmsg *message);

// True once the connection to the server is gone: no X request may be made any more.
bool x_server_lost();

#endif
