// A window on X lost from outside: destroyed by another client, or its
// server gone. Either ends the run as closing the window does, with a
// keyboard break, instead of Xlib's ending of the process; and a server that
// has gone is asked nothing more.
#ifndef QUORLA_HOST_X_WATCH_H
#define QUORLA_HOST_X_WATCH_H

#include <SDL.h>

// Watches this window's X connection for the loss of the window or of the
// connection; does nothing for a window that is not on X.
void x_watch(SDL_Window *window);

// Takes in every error still on its way from the server while the watch
// handles them: called once the window has been destroyed, before SDL lets go
// of the display and Xlib's own handler is back.
void x_watch_settle();

// True once the window is gone, by either loss.
bool x_window_lost();

// True once the connection to the server is gone: no X request may be made any more.
bool x_server_lost();

#endif
