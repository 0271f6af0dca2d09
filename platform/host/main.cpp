// quorla on Linux: the reader on an emulated PC. The options and the PC_*
// variables are settings of that PC, never of the reader: which frontend shows
// it, where the trace goes, which font the window draws with, and which file
// it serves as "quorla.doc", as stored or converted from text.
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "font.h"
#include "frontend.h"
#include "keyboard_break.h"
#include "machine.h"
#include "reader_program.h"
#include "record_frontend.h"
#include "record_size.h"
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
	setting display, trace, font, graphics;
	const char *document = nullptr;   // the FILE argument; null for quorla.doc in the current directory
	bool text = false;                // --text: the document is text in the locale's character set
	const char *record = nullptr;     // the file to record the frames to; null for none
	int record_scale = 0;             // 0: the format's own
	bool record_aspect = false;
};

enum frontend_kind { SHOW_WINDOW, SHOW_TERMINAL, SHOW_NONE, SHOW_RECORD };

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
	{"record", {SHOW_RECORD}, 1},   // --record: no screen, each frame to the file
};

const char usage_text[] =
	"Usage: quorla [OPTION]... [FILE]\n"
	"Roll FILE, or quorla.doc in the current directory, up an emulated VGA text\n"
	"screen a few scan lines a frame, in step with the vertical retrace. With FILE\n"
	"-, the document is standard input and the keys come from the terminal.\n"
	"\n"
	"  -t, --text            FILE is text in the locale's character set: show it\n"
	"                        in code page 437 with its line ends as CR LF\n"
	"  -h, --help            show this help and exit\n"
	"  -V, --version         show the version and exit\n"
	"      --display=MODE    window, terminal or none; by default a window where a\n"
	"                        desktop is, else this terminal, else none\n"
	"      --trace=FILE      write the frame-exact trace of the run to FILE\n"
	"      --font=FILE       draw the window, and the terminal's picture in pixels,\n"
	"                        with this 8x16 PSF console font\n"
	"      --terminal-graphics=MODE\n"
	"                        auto, kitty, sixel or text: how the terminal shows the\n"
	"                        picture; auto takes kitty, else sixel, else text cells\n"
	"      --record=OUT      show nothing and write every frame, in virtual time, to\n"
	"                        OUT: an animated GIF (.gif), H.264 (.mp4) or VP9 (.webm)\n"
	"      --record-scale=N  grow the recording's dots N times (1 to 4; by default 1\n"
	"                        for a GIF, 2 for video)\n"
	"      --record-aspect   record at 4:3 as the window shows it, not square dots\n"
	"\n"
	"Keys: + rolls faster, - slower (at the slowest it pauses), space pauses,\n"
	"Esc stops. PC_DISPLAY, PC_TRACE, PC_FONT and PC_TERMINAL_GRAPHICS give the\n"
	"same settings as --display, --trace, --font and --terminal-graphics; an\n"
	"option wins over its variable.\n"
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
	enum { OPTION_DISPLAY = 256, OPTION_TRACE, OPTION_FONT, OPTION_GRAPHICS, OPTION_RECORD, OPTION_RECORD_SCALE,
	       OPTION_RECORD_ASPECT };
	static const struct option options[] = {
		{"text", no_argument, nullptr, 't'},
		{"help", no_argument, nullptr, 'h'},
		{"version", no_argument, nullptr, 'V'},
		{"display", required_argument, nullptr, OPTION_DISPLAY},
		{"trace", required_argument, nullptr, OPTION_TRACE},
		{"font", required_argument, nullptr, OPTION_FONT},
		{"terminal-graphics", required_argument, nullptr, OPTION_GRAPHICS},
		{"record", required_argument, nullptr, OPTION_RECORD},
		{"record-scale", required_argument, nullptr, OPTION_RECORD_SCALE},
		{"record-aspect", no_argument, nullptr, OPTION_RECORD_ASPECT},
		{nullptr, 0, nullptr, 0},
	};
	// The messages are our own, each on one line.
	opterr = 0;
	int option;
	while ((option = getopt_long(argc, argv, ":thV", options, nullptr)) != -1) {
		switch (option) {
		case 't':
			out.text = true;
			break;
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
		case OPTION_GRAPHICS:
			out.graphics = {optarg, "--terminal-graphics"};
			break;
		case OPTION_RECORD:
			out.record = optarg;
			break;
		case OPTION_RECORD_SCALE:
			if (strlen(optarg) != 1 || optarg[0] < '1' || optarg[0] > '0' + RECORD_SCALE_MAX)
				return usage_error("--record-scale must be 1, 2, 3 or 4, not '%s'", optarg);
			out.record_scale = optarg[0] - '0';
			break;
		case OPTION_RECORD_ASPECT:
			out.record_aspect = true;
			break;
		case ':':
			return usage_error("option '%s' needs a value", argv[optind - 1]);
		default:
			// A long option given a value it does not take comes back as its short letter.
			if (strncmp(argv[optind - 1], "--", 2) == 0 && strchr(argv[optind - 1], '='))
				return usage_error("option '%s' takes no value", argv[optind - 1]);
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
	if (out.record) {
		// A recording shows nothing: it stands for the display, whatever PC_DISPLAY says.
		if (out.display.value && strcmp(out.display.value, "none") != 0)
			return usage_error("--record shows nothing, so it cannot go with --display=%s", out.display.value);
		out.display = {"record", "--record"};
	} else if (out.record_scale || out.record_aspect) {
		return usage_error("%s is only for --record", out.record_scale ? "--record-scale" : "--record-aspect");
	}
	from_environment(out.display, "PC_DISPLAY");
	from_environment(out.trace, "PC_TRACE");
	from_environment(out.font, "PC_FONT");
	from_environment(out.graphics, "PC_TERMINAL_GRAPHICS");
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

// For FILE "-": moves the document, standard input, to a descriptor of its own and
// makes the controlling terminal standard input in its place, so that the keys come
// from there or from the window, as they do when no input is redirected. Without a
// terminal, standard input becomes /dev/null: the window's keys, or none at all.
// Gives the document's descriptor, or -1 when no descriptor is left for it.
int take_document_from_stdin()
{
	int document = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
	if (document < 0)
		return -1;
	int keys = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (keys < 0)
		keys = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (keys >= 0) {
		dup2(keys, STDIN_FILENO);
		close(keys);
	}
	return document;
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

// The terminal, with the picture in pixels where that is wanted and it can; a
// font that was named but cannot be used ends the run before anything is shown.
frontend *try_terminal(const setting &font_setting, graphics_choice graphics, int &status)
{
	static vga_font font;
	const vga_font *glyphs = nullptr;
	if (graphics_choice_probes(graphics)) {
		char error[320];
		if (font_setting.value && !font_load(font_setting.value, font, error, sizeof error)) {
			fprintf(stderr, "quorla: %s names no usable 8x16 console font: %s\n", font_setting.source, error);
			status = SETTINGS_STATUS;
			return nullptr;
		}
		// Without a font of the system's, the terminal shows text cells.
		if (font_setting.value || font_load_system(font))
			glyphs = &font;
	}
	return terminal_frontend(graphics, glyphs);
}

// The recording to the file --record names, drawn with the font the window would take.
frontend *try_record(const settings &s, int &status)
{
	static vga_font font;
	char error[320];
	if (s.font.value && !font_load(s.font.value, font, error, sizeof error)) {
		fprintf(stderr, "quorla: %s names no usable 8x16 console font: %s\n", s.font.source, error);
		status = SETTINGS_STATUS;
		return nullptr;
	}
	if (!s.font.value && !font_load_system(font)) {
		fprintf(stderr, "quorla: no 8x16 console font found to record with; install console-data or set PC_FONT\n");
		status = SETTINGS_STATUS;
		return nullptr;
	}
	std::string reason;
	frontend *recording = record_frontend({s.record, s.record_scale, s.record_aspect}, font, reason);
	if (!recording) {
		fprintf(stderr, "quorla: %s\n", reason.c_str());
		status = SETTINGS_STATUS;
	}
	return recording;
}

// The frontend the display setting asks for, by its rule; null with status set when none can show it.
frontend *choose_frontend(const settings &s, int &status)
{
	const display_rule *rule = nullptr;
	for (const display_rule &r : display_rules) {
		// Only --record itself asks for a recording.
		if (r.tries[0] == SHOW_RECORD && !s.record)
			continue;
		if (r.name == s.display.value || (r.name && s.display.value && strcmp(r.name, s.display.value) == 0))
			rule = &r;
	}
	graphics_choice graphics = CHOOSE_AUTO;
	if (s.graphics.value && !graphics_choice_parse(s.graphics.value, graphics)) {
		fprintf(stderr, "quorla: %s must be auto, kitty, sixel or text, not \"%s\"\n", s.graphics.source,
			s.graphics.value);
		status = SETTINGS_STATUS;
		return nullptr;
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
			screen = try_terminal(s.font, graphics, status);
			if (status >= 0)
				return nullptr;
			break;
		case SHOW_NONE:
			screen = none_frontend();
			break;
		case SHOW_RECORD:
			screen = try_record(s, status);
			if (!screen)
				return nullptr;
			break;
		}
		if (screen)
			return screen;
	}
	// Every frontend the rule tried has failed: say what was missing, the window first where it was tried.
	if (rule->tries[0] == SHOW_WINDOW)
		fprintf(stderr, "quorla: no window can open here, and no terminal to show %s=%s on instead\n",
			s.display.source, s.display.value);
	else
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
	served_document document;
	document.path = s.document;
	document.text = s.text;
	if (s.document && strcmp(s.document, "-") == 0) {
		document.path = nullptr;
		document.input = take_document_from_stdin();
		if (document.input < 0) {
			fprintf(stderr, "quorla: cannot take the document from standard input: %s\n", strerror(errno));
			return 255;
		}
	}
	// Text is read in the locale's character set, and transliterated by its rules.
	if (s.text)
		setlocale(LC_CTYPE, "");
	break_install();

	frontend *screen = choose_frontend(s, status);
	if (!screen)
		return status;

	if (s.trace.value) {
		FILE *trace = fopen(s.trace.value, "w");
		if (!trace) {
			fprintf(stderr, "quorla: cannot write the trace to %s: %s\n", s.trace.value, strerror(errno));
			std::string unused;
			if (s.record)
				record_finished(screen, unused);
			return SETTINGS_STATUS;
		}
		static char trace_buffer[1 << 16];
		setvbuf(trace, trace_buffer, _IOFBF, sizeof trace_buffer);
		trace_to(trace);
	}

	key_source *keys = stdin_keys();
	if (screen->keyboard() && (isatty(STDIN_FILENO) || stdin_is_dev_null()))
		keys = screen->keyboard();
	status = reader_run(screen, keys, document);
	if (s.record) {
		std::string reason;
		if (!record_finished(screen, reason) && !reason.empty()) {
			fprintf(stderr, "quorla: %s\n", reason.c_str());
			return SETTINGS_STATUS;
		}
	}
	// A document the user named and that cannot be had is worth a word; quorla.doc missing is not.
	if (status == 255 && s.document && pc.document_error)
		fprintf(stderr, "quorla: cannot open %s: %s\n", s.document, pc.document_error);
	// The screen is given back and the trace written: a signal that ended the run may now end quorla.
	break_end_by_signal(status);
	return status;
}
