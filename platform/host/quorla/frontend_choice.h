// Which frontend shows the run, and the font it draws with: the display
// setting's rule (a window where a desktop is, else this terminal, else
// none; --record for a recording), and the one font every frontend takes.
#ifndef QUORLA_HOST_FRONTEND_CHOICE_H
#define QUORLA_HOST_FRONTEND_CHOICE_H

#include <string>

#include "code_page.h"
#include "exit_status.h"
#include "font.h"
#include "frontend.h"
#include "pixel_protocols.h"
#include "record_frontend.h"

// One setting, from its option or else its variable; source names where it came from, for messages.
struct setting {
	const char *value = nullptr;
	const char *source = nullptr;
};

// What the settings ask of the frontend.
struct frontend_wish {
	setting display;                                // window, terminal or none; null: by the rule for none set
	setting font;                                   // a PSF font file; null: the system's
	graphics_choice graphics;                       // how a terminal shows the picture
	record_settings record = {nullptr, 0, false};   // --record: its path is null when there is none
	bool page_named = false;                        // the code page was named outright, not chosen by the text
};

// True when a display setting names a rule the user may ask for: window, terminal or none.
bool display_name_known(const char *name);

// The names display_name_known takes, as a message lists them: "window, terminal or none".
std::string display_names();

// The one font every frontend draws with, loaded when one first needs it: the
// one the font setting names, else the system's (program_font.h), in the code page's order.
class font_source {
public:
	explicit font_source(const setting &named) : named(named) {}

	// The font for this code page (always the same one in a run); null when there
	// is none. A font that was named but cannot be used is said and makes refused
	// true: the run ends before anything is shown.
	const vga_font *get(const code_page &page, bool &refused);

private:
	const setting &named;
	bool tried = false, ok = false, named_failed = false;
	vga_font font;
};

// The frontend the wish asks for, shown in this code page with fonts from
// fonts (which outlives it); null, with status and message, when there is none.
struct frontend_choice {
	frontend *screen = nullptr;
	step_result result;
};
frontend_choice choose_frontend(const frontend_wish &wish, const code_page &page, font_source &fonts);

// The failure of a setting that cannot be met, with its message (empty where it has been said).
step_result frontend_refused(std::string message);

#endif
