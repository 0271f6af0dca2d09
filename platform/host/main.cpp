// quorla on Linux: the reader on an emulated PC. PC_DISPLAY picks the
// frontend (window, terminal or none), PC_TRACE names a trace file.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../reader/reader.h"
#include "brk.h"
#include "frontend.h"
#include "graphics_screen.h"
#include "machine.h"
#include "trace.h"

// Keeps descriptors 0 to 2 taken, so that a document opened later never lands on one of them.
static void hold_standard_descriptors()
{
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
			open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
	}
}

// True when standard input is /dev/null, as for a program started from a
// desktop launcher: that is no redirection of the keys, and the frontend's
// own keyboard gives them where it has one.
static bool stdin_is_dev_null()
{
	struct stat input, null_device;
	return fstat(STDIN_FILENO, &input) == 0 && stat("/dev/null", &null_device) == 0 &&
	       S_ISCHR(input.st_mode) && input.st_rdev == null_device.st_rdev;
}

// The frontend PC_DISPLAY asks for; unset: a window where one can open, else the terminal, else none.
static frontend *choose_frontend(const char *display)
{
	frontend *screen = nullptr;
	if (!display || strcmp(display, "window") == 0)
		screen = window_frontend();
	if (!screen && (!display || strcmp(display, "window") == 0 || strcmp(display, "terminal") == 0))
		screen = terminal_frontend();
	if (!screen && (!display || strcmp(display, "none") == 0))
		screen = none_frontend();
	return screen;
}

int main()
{
	hold_standard_descriptors();
	break_install();

	const char *display = getenv("PC_DISPLAY");
	if (display && *display == '\0')
		display = nullptr;
	if (display && strcmp(display, "window") != 0 && strcmp(display, "terminal") != 0 &&
	    strcmp(display, "none") != 0) {
		fprintf(stderr, "quorla: PC_DISPLAY must be window, terminal or none, not \"%s\"\n", display);
		return 1;
	}
	const char *graphics = getenv("PC_TERMINAL_GRAPHICS");
	if (graphics && *graphics) {
		graphics_choice choice;
		if (!graphics_choice_parse(graphics, choice)) {
			fprintf(stderr, "quorla: PC_TERMINAL_GRAPHICS must be auto, kitty, sixel or text, not \"%s\"\n", graphics);
			return 1;
		}
		terminal_graphics_set(choice);
	}
	frontend *screen = choose_frontend(display);
	if (!screen) {
		fprintf(stderr, "quorla: no terminal to show PC_DISPLAY=%s on\n", display);
		return 1;
	}

	const char *trace_path = getenv("PC_TRACE");
	if (trace_path && *trace_path) {
		FILE *trace = fopen(trace_path, "w");
		if (!trace) {
			fprintf(stderr, "quorla: cannot write the trace to %s: %s\n", trace_path, strerror(errno));
			return 1;
		}
		static char trace_buffer[1 << 16];
		setvbuf(trace, trace_buffer, _IOFBF, sizeof trace_buffer);
		trace_to(trace);
	}

	key_source *keys = stdin_keys();
	if (screen->keyboard() && (isatty(STDIN_FILENO) || stdin_is_dev_null()))
		keys = screen->keyboard();
	machine_start(screen, keys);
	return machine_end(reader_main());
}
