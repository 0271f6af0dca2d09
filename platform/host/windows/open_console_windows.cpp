// The console on Windows: the screen in the console's cells where standard
// output is a console; elsewhere a display rule that tries it goes on to the
// next, and --display=terminal says that there is no terminal.
#include "console_frontend.h"
#include "system_frontends.h"

frontend_choice open_terminal_frontend(font_source &, const code_page &, graphics_choice)
{
	return {console_frontend(), {}};
}
