// The console on Windows: none yet, so a display rule that tries it goes on
// to the next, and --display=terminal says that there is no terminal.
#include "system_frontends.h"

frontend_choice open_terminal_frontend(font_source &, const code_page &, graphics_choice)
{
	return {};
}
