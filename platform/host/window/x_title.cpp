#include "x_title.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <langinfo.h>

#include "title.h"

void window_title(SDL_Window *window, const std::string &title)
{
	SDL_SetWindowTitle(window, title.c_str());
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	Display *display = info.info.x11.display;
	// In the locale's own encoding, as Xlib carries it (a STRING, or compound
	// text for what Latin-1 lacks); where Xlib knows no such locale, as
	// Latin-1, which a STRING always is.
	std::string in_locale = title_in_charset(title, nl_langinfo(CODESET));
	char *list[] = {(char *)in_locale.c_str()};
	XTextProperty name = {};
	if (XmbTextListToTextProperty(display, list, 1, XStdICCTextStyle, &name) < Success) {
		std::string latin1 = title_in_charset(title, "ISO-8859-1");
		list[0] = (char *)latin1.c_str();
		if (!XStringListToTextProperty(list, 1, &name))
			return;
	}
	XSetWMName(display, info.info.x11.window, &name);
	XFree(name.value);
	// SDL sets the UTF-8 name only where Xlib can convert the title to the locale's characters.
	Atom net_name = XInternAtom(display, "_NET_WM_NAME", False), utf8 = XInternAtom(display, "UTF8_STRING", False);
	XChangeProperty(display, info.info.x11.window, net_name, utf8, 8, PropModeReplace,
			(const unsigned char *)title.data(), (int)title.size());
	XFlush(display);
}
