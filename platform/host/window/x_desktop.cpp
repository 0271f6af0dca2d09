#include "x_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool window_manager_present(SDL_Window *window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return true;
	// A window manager of today names the window it keeps for this on the root window.
	Display *display = info.info.x11.display;
	Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
	if (check == None)
		return false;
	Atom type;
	int format;
	unsigned long count, left;
	unsigned char *value = nullptr;
	bool present = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
					  &format, &count, &left, &value) == Success &&
		       type == XA_WINDOW && count == 1;
	if (value)
		XFree(value);
	return present;
}
