// quorla on Linux: the reader on an emulated PC. The options and the PC_*
// variables are settings of that PC, never of the reader: which frontend shows
// it, where the trace goes, which font the window draws with, and which file
// it serves as "quorla.doc".
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "font.h"
#include "frontend.h"
#include "keyboard_break.h"
#include "machine.h"
#include "reader.h"
#include "terminal_frontend.h"
#include "trace.h"
#include "window_frontend.h"

#define SETTINGS_STATUS 1

namespace {

// One setting, from its option or else its variable; source names where it came from, for messages.
struct setting {
	const char *value = nullptr;
	const char *source = nullptr;
};

struct settings {
	setting display, trace, font;
	const char *document = nullptr;   // the FILE argument; null for quorla.doc in the current directory
};

enum frontend_kind { SHOW_WINDOW, SHOW_TERMINAL, SHOW_NONE };

// What each display setting shows, trying each frontend in turn until one can.
struct display_rule {
	const char *name;   // the setting's value; null when it is not set
	frontend_kind tries[3];
	int count;
};

const display_rule display_rules[] = {
	{nullptr, {SHOW_WINDOW, SHOW_TERMINAL, SHOW_NONE}, 3},
	{"window", {SHOW_WINDOW, SHOW_TERMINAL}, 2},
	{"terminal", {SHOW_TERMINAL}, 1},
	{"none", {SHOW_NONE}, 1},
};

const char usage_text[] =
	"Usage: quorla [OPTION]... [FILE]\n"
	"Roll FILE, or quorla.doc in the current directory, up an emulated VGA text\n"
	"screen a few scan lines a frame, in step with the vertical retrace.\n"
	"\n"
	"  -h, --help            show this help and exit\n"
	"  -V, --version         show the version and exit\n"
	"      --display=MODE    window, terminal or none; by default a window where a\n"
	"                        desktop is, else this terminal, else none\n"
	"      --trace=FILE      write the frame-exact trace of the run to FILE\n"
	"      --font=FILE       draw the window with this 8x16 PSF console font\n"
	"\n"
	"Keys: + rolls faster, - slower (at the slowest it pauses), space pauses,\n"
	"Esc stops. PC_DISPLAY, PC_TRACE and PC_FONT give the same settings as\n"
	"--display, --trace and --font; an option wins over its variable.\n"
	"\n"
	"Exit status: 0 when the document has rolled by or Esc stopped it, 255 when it\n"
	"cannot be opened, 130 on a keyboard break, 128+n on signal n, 1 when a\n"
	"setting is wrong.\n";

// A one-line complaint about the command line.
int usage_error(const char *format, const char *detail)
{
	fputs("quorla: ", stderr);
	fprintf(stderr, format, detail);
	fputs("; see 'quorla --help'\n", stderr);
	return SETTINGS_STATUS;
}

// Takes a variable as a setting unless its option gave it; an empty variable counts as unset.
void from_environment(setting &s, const char *variable)
{
	const char *value = getenv(variable);
	if (!s.value && value && *value) {
		s.value = value;
		s.source = variable;
	}
}

// Reads the command line and the variables into settings; returns -1 to go on, else the exit status.
int read_settings(int argc, char **argv, settings &out)
{
	enum { OPTION_DISPLAY = 256, OPTION_TRACE, OPTION_FONT };
	static const struct option options[] = {
		{"help", no_argument, nullptr, 'h'},
		{"version", no_argument, nullptr, 'V'},
		{"display", required_argument, nullptr, OPTION_DISPLAY},
		{"trace", required_argument, nullptr, OPTION_TRACE},
		{"font", required_argument, nullptr, OPTION_FONT},
		{nullptr, 0, nullptr, 0},
	};
	// The messages are our own, each on one line.
	opterr = 0;
	int option;
	while ((option = getopt_long(argc, argv, ":hV", options, nullptr)) != -1) {
		switch (option) {
		case 'h':
			fputs(usage_text, stdout);
			return 0;
		case 'V':
			printf("quorla %s\n", QUORLA_VERSION);
			return 0;
		case OPTION_DISPLAY:
			out.display = {optarg, "--display"};
			break;
		case OPTION_TRACE:
			out.trace = {optarg, "--trace"};
			break;
		case OPTION_FONT:
			out.font = {optarg, "--font"};
			break;
		case ':':
			return usage_error("option '%s' needs a value", argv[optind - 1]);
		default:
			if (optopt) {
				char name[] = {'-', (char)optopt, 0};
				return usage_error("unknown option '%s'", name);
			}
			return usage_error("unknown option '%s'", argv[optind - 1]);
		}
	}
	if (argc - optind > 1)
		return usage_error("one FILE at most, not also '%s'", argv[optind + 1]);
	if (optind < argc)
		out.document = argv[optind];
	from_environment(out.display, "PC_DISPLAY");
	from_environment(out.trace, "PC_TRACE");
	from_environment(out.font, "PC_FONT");
	return -1;
}

// Keeps descriptors 0 to 2 taken, so that a document opened later never lands on one of them.
void hold_standard_descriptors()
{
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
			open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
	}
}

// True when standard input is /dev/null, as for a program started from a
// desktop launcher: that is no redirection of the keys, and the frontend's
// own keyboard gives them where it has one.
bool stdin_is_dev_null()
{
	struct stat input, null_device;
	return fstat(STDIN_FILENO, &input) == 0 && stat("/dev/null", &null_device) == 0 &&
	       S_ISCHR(input.st_mode) && input.st_rdev == null_device.st_rdev;
}

// The window, when one can open; asked is true when the display setting names it.
// A font that was named but cannot be used ends the run before anything is shown.
frontend *try_window(const setting &font_setting, bool asked, int &status)
{
	static vga_font font;
	if (font_setting.value) {
		char error[320];
		if (!font_load(font_setting.value, font, error, sizeof error)) {
			fprintf(stderr, "quorla: %s names no usable 8x16 console font: %s\n", font_setting.source, error);
			status = SETTINGS_STATUS;
			return nullptr;
		}
	} else if (!font_load_system(font)) {
		if (asked)
			fprintf(stderr, "quorla: no 8x16 console font found for the window; install console-data or set PC_FONT\n");
		return nullptr;
	}
	return window_frontend(font, asked);
}

// The frontend the display setting asks for, by its rule; null with status set when none can show it.
frontend *choose_frontend(const settings &s, int &status)
{
	const display_rule *rule = nullptr;
	for (const display_rule &r : display_rules) {
		if (r.name == s.display.value || (r.name && s.display.value && strcmp(r.name, s.display.value) == 0))
			rule = &r;
	}
	if (!rule) {
		fprintf(stderr, "quorla: %s must be window, terminal or none, not \"%s\"\n", s.display.source,
			s.display.value);
		status = SETTINGS_STATUS;
		return nullptr;
	}
	for (int i = 0; i < rule->count; i++) {
		frontend *screen = nullptr;
		switch (rule->tries[i]) {
		case SHOW_WINDOW:
			screen = try_window(s.font, rule->name != nullptr, status);
			if (status >= 0)
				return nullptr;
			break;
		case SHOW_TERMINAL:
			screen = terminal_frontend();
			break;
		case SHOW_NONE:
			screen = none_frontend();
			break;
		}
		if (screen)
			return screen;
	}
	fprintf(stderr, "quorla: no terminal to show %s=%s on\n", s.display.source, s.display.value);
	status = SETTINGS_STATUS;
	return nullptr;
}

}

int main(int argc, char **argv)
{
	hold_standard_descriptors();
	settings s;
	int status = read_settings(argc, argv, s);
	if (status >= 0)
		return status;
	break_install();

	frontend *screen = choose_frontend(s, status);
	if (!screen)
		return status;

	if (s.trace.value) {
		FILE *trace = fopen(s.trace.value, "w");
		if (!trace) {
			fprintf(stderr, "quorla: cannot write the trace to %s: %s\n", s.trace.value, strerror(errno));
			return SETTINGS_STATUS;
		}
		static char trace_buffer[1 << 16];
		setvbuf(trace, trace_buffer, _IOFBF, sizeof trace_buffer);
		trace_to(trace);
	}

	key_source *keys = stdin_keys();
	if (screen->keyboard() && (isatty(STDIN_FILENO) || stdin_is_dev_null()))
		keys = screen->keyboard();
	status = machine_run(reader_main, screen, keys, s.document);
	// A document the user named and that cannot be had is worth a word; quorla.doc missing is not.
	if (status == 255 && s.document && pc.document_error)
		fprintf(stderr, "quorla: cannot open %s: %s\n", s.document, pc.document_error);
	// The screen is given back and the trace written: a signal that ended the run may now end quorla.
	break_end_by_signal(status);
	return status;
}
