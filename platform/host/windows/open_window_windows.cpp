// The window on Windows: none yet, so a display rule that tries it goes on to
// the next, and --display=window says that none can open.
#include "system_frontends.h"

frontend_choice open_window_frontend(font_source &, const code_page &, bool)
{
	return {};
}
