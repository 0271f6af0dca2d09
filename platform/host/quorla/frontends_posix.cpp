// The terminal that shows the run on Linux, in pixels or text cells.
#include <stdio.h>

#include "program_font.h"
#include "system_frontends.h"
#include "terminal_frontend.h"

// The picture in pixels where that is wanted and a font is there, else text cells.
frontend_choice open_terminal_frontend(font_source &fonts, const code_page &page, graphics_choice graphics)
{
	const vga_font *glyphs = nullptr;
	if (graphics_choice_probes(graphics)) {
		bool named_failed;
		// Without a font, the terminal shows text cells.
		glyphs = fonts.get(page, named_failed);
		if (named_failed)
			return {nullptr, frontend_refused("")};
	}
	frontend *screen = terminal_frontend(graphics, glyphs);
	// A terminal of a type unknown here is said, never passed over for no screen at all.
	if (!screen && !terminal_type_problem().empty())
		return {nullptr, frontend_refused(terminal_type_problem())};
	return {screen, {}};
}
