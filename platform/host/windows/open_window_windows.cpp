// The window on Windows: the Win32 window of windows/window, drawn with the
// font the program draws every code page with.
#include <stdio.h>

#include "program_font.h"
#include "system_frontends.h"
#include "window_frontend.h"

frontend_choice open_window_frontend(font_source &fonts, const code_page &page, bool asked)
{
	bool named_failed;
	const vga_font *font = fonts.get(page, named_failed);
	if (named_failed)
		return {nullptr, frontend_refused("")};
	if (!font) {
		if (asked)
			fprintf(stderr, "quorla: no 8x16 font for the window; %s\n",
				program_font_missing(page).c_str());
		return {};
	}
	return {window_frontend(*font, asked), {}};
}
