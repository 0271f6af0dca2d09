#include "video_start.h"

#include <SDL.h>
#include <stdlib.h>
#include <string.h>

#include "x_watch.h"

namespace {

// Holds back SDL's messages while quorla only looks for a display.
void say_nothing(void *, int, SDL_LogPriority, const char *) {}

bool is_set(const char *name)
{
	const char *value = getenv(name);
	return value && *value;
}

// Starts SDL's video on the first driver of the list that opens. Only drivers
// with somewhere to show are tried: a desktop that says it is there, and,
// asked for by name, the console's own frame buffer; SDL left to its own list
// would end on drivers that show nothing, and its Wayland client speaks of a
// missing one on standard error.
bool start_driver(bool asked)
{
	const char *drivers[3];
	int count = 0;
	if (is_set("SDL_VIDEODRIVER")) {
		drivers[count++] = nullptr;
	} else {
		if (is_set("WAYLAND_DISPLAY"))
			drivers[count++] = "wayland";
		if (is_set("DISPLAY"))
			drivers[count++] = "x11";
		if (asked)
			drivers[count++] = "kmsdrm";
	}
	SDL_LogOutputFunction output;
	void *output_data;
	SDL_LogGetOutputFunction(&output, &output_data);
	SDL_LogSetOutputFunction(say_nothing, nullptr);
	bool started = false;
	for (int i = 0; i < count && !started; i++) {
		if (drivers[i])
			SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers[i]);
		started = SDL_Init(SDL_INIT_VIDEO) == 0;
		const char *driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
		// A window nobody can see is no window.
		if (started && (!driver || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
			SDL_Quit();
			started = false;
		}
	}
	SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
	SDL_LogSetOutputFunction(output, output_data);
	return started;
}

}

bool video_start(bool asked)
{
	// Unasked, only a desktop counts as a graphical display, never the console's own frame buffer.
	if (!asked && !is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY"))
		return false;
	// The emulated PC takes Ctrl-C and the signals as breaks itself.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	if (!start_driver(asked))
		return false;
	// A run that never opens the window still lets go of the display, unless the display has gone.
	atexit([] {
		if (!x_server_lost())
			SDL_Quit();
	});
	const char *driver = SDL_GetCurrentVideoDriver();
	if (!asked && driver && (strcmp(driver, "x11") != 0 && strcmp(driver, "wayland") != 0)) {
		SDL_Quit();
		return false;
	}
	return true;
}
