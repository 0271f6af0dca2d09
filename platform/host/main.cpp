// quorla on Linux: the reader on an emulated PC. The options and the PC_*
// variables are settings of that PC, never of the reader: which frontend shows
// it, where the trace goes, which font and code page it holds, and which file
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

#include <algorithm>
#include <string>
#include <vector>

#include "exit_status.h"
#include "code_page.h"
#include "document_setup.h"
#include "font.h"
#include "frontend.h"
#include "keyboard_break.h"
#include "machine.h"
#include "quote.h"
#include "reader_program.h"
#include "record_frontend.h"
#include "record_size.h"
#include "terminal_frontend.h"
#include "trace.h"
#include "window_frontend.h"

#define HELP_COLUMN 24

namespace {

// One setting, from its option or else its variable; source names where it came from, for messages.
struct setting {
	const char *value = nullptr;
	const char *source = nullptr;
};

struct settings {
	setting display, trace, font, graphics;
	document_wish document;
	bool text = false, raw = false;
	const char *code_page = nullptr;   // --codepage as given; null: auto with text, else 437
	const char *export_to = nullptr;   // --export: write the document here and show nothing
	const char *record = nullptr;      // the file to record the frames to; null for none
	int record_scale = 0;              // 0: the format's own
	bool record_aspect = false;
	std::vector<std::string> option_names;   // "--" and each option's long name, for messages
};

// What reading a setting came to: go on, or end now with a status.
struct outcome {
	bool go_on;
	int status;
};

const outcome go_on = {true, 0};

// A one-line complaint about the command line.
outcome usage_error(const std::string &message)
{
	fprintf(stderr, "quorla: %s; see 'quorla --help'\n", message.c_str());
	return {false, EXIT_SETTINGS};
}

outcome show_help(settings &, const setting &);
outcome show_version(settings &, const setting &);

outcome parse_record_scale(settings &s, const setting &given)
{
	const char *value = given.value;
	if (strlen(value) != 1 || value[0] < '1' || value[0] > '0' + RECORD_SCALE_MAX)
		return usage_error("--record-scale must be 1, 2, 3 or 4, not " + quote_name(value));
	s.record_scale = value[0] - '0';
	return go_on;
}

// The code pages by number, lowest first.
std::vector<const code_page *> code_pages_by_number()
{
	std::vector<const code_page *> pages;
	for (size_t i = 0; i < code_page_count; i++)
		pages.push_back(&code_pages[i]);
	std::sort(pages.begin(), pages.end(),
		  [](const code_page *a, const code_page *b) { return a->number < b->number; });
	return pages;
}

// Writes a paragraph to standard output, its words wrapped at 79 columns.
void print_wrapped(const std::string &paragraph)
{
	size_t column = 0, at = 0;
	while (at < paragraph.size()) {
		size_t end = paragraph.find(' ', at);
		if (end == std::string::npos)
			end = paragraph.size();
		std::string word = paragraph.substr(at, end - at);
		if (column > 0 && column + 1 + word.size() > 79) {
			putchar('\n');
			column = 0;
		} else if (column > 0) {
			putchar(' ');
			column++;
		}
		fputs(word.c_str(), stdout);
		column += word.size();
		at = end + 1;
	}
	putchar('\n');
}

outcome parse_code_page(settings &s, const setting &given)
{
	if (strcmp(given.value, "auto") != 0) {
		char *end;
		errno = 0;
		unsigned long number = strtoul(given.value, &end, 10);
		if (*end || errno || !code_page_find((unsigned)number)) {
			std::string known;
			for (const code_page *page : code_pages_by_number())
				known += std::to_string(page->number) + ", ";
			return usage_error("--codepage must be auto or one of " + known.substr(0, known.size() - 2) +
					   ", not " + quote_name(given.value));
		}
	}
	s.code_page = given.value;
	return go_on;
}

// Each option once: its names, its value, its variable, its help and how it is applied.
struct option_entry {
	char short_name;   // 0: none
	const char *long_name;
	const char *argument;   // the value's name, as --help shows it; null: the option takes none
	const char *variable;   // the PC_ variable that gives the same setting; null: none
	const char *help;       // for --help: lines of it after the first are indented as it is
	outcome (*apply)(settings &, const setting &);
};

const option_entry option_table[] = {
	{'t', "text", nullptr, nullptr,
	 "FILE is text in the locale's character set: show it in\n"
	 "a code page with CR LF line ends, long lines wrapped",
	 [](settings &s, const setting &) {
		 s.text = true;
		 return go_on;
	 }},
	{'r', "raw", nullptr, nullptr,
	 "take FILE's bytes as stored, even where it is plainly\n"
	 "UTF-8 text (as quorla.doc found here always is)",
	 [](settings &s, const setting &) {
		 s.raw = true;
		 return go_on;
	 }},
	{0, "codepage", "CP", nullptr,
	 "the code page the PC holds: its font, and with --text\n"
	 "the codes the text becomes; auto (the default with\n"
	 "--text) takes the one that shows most of the text",
	 parse_code_page},
	{0, "no-wrap", nullptr, nullptr, "with --text, cut long lines at 80 columns, not wrap them",
	 [](settings &s, const setting &) {
		 s.document.wrap = false;
		 return go_on;
	 }},
	{0, "export", "OUT", nullptr,
	 "show nothing and write the document to OUT as the\n"
	 "reader gets it: a quorla.doc for QUORLA.COM",
	 [](settings &s, const setting &given) {
		 s.export_to = given.value;
		 return go_on;
	 }},
	{0, "display", "MODE", "PC_DISPLAY",
	 "window, terminal or none; by default a window where a\n"
	 "desktop is, else this terminal, else none",
	 [](settings &s, const setting &given) {
		 s.display = given;
		 return go_on;
	 }},
	{0, "trace", "FILE", "PC_TRACE", "write the frame-exact trace of the run to FILE",
	 [](settings &s, const setting &given) {
		 s.trace = given;
		 return go_on;
	 }},
	{0, "font", "FILE", "PC_FONT",
	 "draw the window, and the terminal's picture in pixels,\n"
	 "with this 8x16 PSF console font",
	 [](settings &s, const setting &given) {
		 s.font = given;
		 return go_on;
	 }},
	{0, "terminal-graphics", "MODE", "PC_TERMINAL_GRAPHICS",
	 "auto, kitty, sixel or text: how the terminal shows the\n"
	 "picture; auto takes kitty, else sixel, else text cells",
	 [](settings &s, const setting &given) {
		 s.graphics = given;
		 return go_on;
	 }},
	{0, "record", "OUT", nullptr,
	 "show nothing and write every frame, in virtual time, to\n"
	 "OUT: an animated GIF (.gif), H.264 (.mp4) or VP9 (.webm)",
	 [](settings &s, const setting &given) {
		 s.record = given.value;
		 return go_on;
	 }},
	{0, "record-scale", "N", nullptr,
	 "grow the recording's dots N times (1 to 4; by default 1\n"
	 "for a GIF, 2 for video)",
	 parse_record_scale},
	{0, "record-aspect", nullptr, nullptr, "record at 4:3 as the window shows it, not square dots",
	 [](settings &s, const setting &) {
		 s.record_aspect = true;
		 return go_on;
	 }},
	{'h', "help", nullptr, nullptr, "show this help and exit", show_help},
	{'V', "version", nullptr, nullptr, "show the version and exit", show_version},
};

const size_t option_count = sizeof option_table / sizeof option_table[0];

// getopt's value for the option at index i of the table.
int option_value(size_t i)
{
	return option_table[i].short_name ? option_table[i].short_name : 256 + (int)i;
}

// Writes standard output out; a failure is a write error, as coreutils reports one.
outcome finish_output()
{
	if (fflush(stdout) != 0 || ferror(stdout) || fclose(stdout) != 0) {
		fprintf(stderr, "quorla: write error: %s\n", strerror(errno));
		return {false, EXIT_SETTINGS};
	}
	return {false, 0};
}

outcome show_help(settings &, const setting &)
{
	fputs("Usage: quorla [OPTION]... [FILE]\n"
	      "Roll FILE, or quorla.doc in the current directory, up an emulated VGA text\n"
	      "screen a few scan lines a frame, in step with the vertical retrace. With FILE\n"
	      "-, the document is standard input and the keys come from the terminal.\n"
	      "A FILE that is plainly UTF-8 text is read as with --text.\n"
	      "\n",
	      stdout);
	for (const option_entry &entry : option_table) {
		std::string names = entry.short_name ? std::string("  -") + entry.short_name + ", " : "      ";
		names += std::string("--") + entry.long_name;
		if (entry.argument)
			names += std::string("=") + entry.argument;
		if (names.size() >= HELP_COLUMN - 1)
			names += "\n" + std::string(HELP_COLUMN, ' ');
		else
			names += std::string(HELP_COLUMN - names.size(), ' ');
		std::string help = entry.help;
		for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += HELP_COLUMN + 1)
			help.insert(at + 1, HELP_COLUMN, ' ');
		printf("%s%s\n", names.c_str(), help.c_str());
	}
	// Only the code pages the installed console fonts draw whole are offered.
	std::string pages = "Code pages:";
	for (const code_page *page : code_pages_by_number()) {
		vga_font font;
		if (page->number == 437 ? !font_load_system(font) : font_build_system(page->unicode, font) != 0)
			continue;
		pages += std::string(pages.size() > 11 ? ", " : " ") + std::to_string(page->number) + " (" +
			 page->serves + ")";
	}
	putchar('\n');
	print_wrapped(pages +
		      ". The one in force is 437 for a document's bytes, and with --text the one that "
		      "shows most of the text's first 16 KiB; --codepage names another. The title says which.");
	std::string variables, options;
	for (const option_entry &entry : option_table) {
		if (entry.variable) {
			variables += std::string(variables.empty() ? "" : ", ") + entry.variable;
			options += std::string(options.empty() ? "" : ", ") + "--" + entry.long_name;
		}
	}
	putchar('\n');
	print_wrapped(
		"Keys: + rolls faster, - slower (at the slowest it pauses), space pauses, Esc stops; in the "
		"window Alt+Enter toggles full screen. " +
		variables + " give the same settings as " + options + "; an option wins over its variable.");
	fputs("\n"
	      "Exit status: 0 when the document has rolled by or Esc stopped it, 255 when it\n"
	      "cannot be opened, 130 on a keyboard break, 128+n on signal n, 1 when a\n"
	      "setting is wrong or output cannot be written.\n",
	      stdout);
	return finish_output();
}

outcome show_version(settings &, const setting &)
{
	printf("quorla %s\n", QUORLA_VERSION);
	return finish_output();
}

// The complaint for an option getopt did not take, as getopt means it: unknown,
// ambiguous (with the options it could be), given a value it takes none of, or
// missing its value.
outcome option_error(const char *argument, int option_character, bool missing_value)
{
	// An unknown letter may stand inside a cluster (-tx), where argument is not its word.
	bool letter = option_character > 0 && option_character < 256;
	for (const option_entry &entry : option_table)
		letter = letter && entry.short_name != option_character;
	if (letter) {
		char name[] = {'-', (char)option_character, 0};
		return usage_error("unknown option " + quote_name(name));
	}
	std::string given = argument + 2;
	std::string name = given.substr(0, given.find('='));
	if (missing_value)
		return usage_error("option " + quote_name("--" + name) + " needs a value");
	std::vector<const option_entry *> candidates;
	for (const option_entry &entry : option_table) {
		if (name == entry.long_name) {
			candidates = {&entry};
			break;
		}
		if (strncmp(entry.long_name, name.c_str(), name.size()) == 0)
			candidates.push_back(&entry);
	}
	if (candidates.empty())
		return usage_error("unknown option " + quote_name(argument));
	if (candidates.size() > 1) {
		std::string list;
		for (size_t i = 0; i < candidates.size(); i++)
			list += std::string(i == 0                       ? ""
					    : i + 1 == candidates.size() ? " or "
									 : ", ") +
				"--" + candidates[i]->long_name;
		return usage_error("option " + quote_name(argument) + " is ambiguous: it could be " + list);
	}
	return usage_error("option " + quote_name("--" + std::string(candidates[0]->long_name)) + " takes no value");
}

// Takes a variable as a setting unless its option gave it; an empty variable counts as unset.
void from_environment(setting &given, const char *variable)
{
	const char *value = getenv(variable);
	if (!given.value && value && *value)
		given = {value, variable};
}

// Reads the command line and the variables into settings, each option applied as its entry says.
outcome read_settings(int argc, char **argv, settings &out)
{
	std::vector<struct option> long_options;
	std::string short_options = ":";
	for (size_t i = 0; i < option_count; i++) {
		const option_entry &entry = option_table[i];
		out.option_names.push_back(std::string("--") + entry.long_name);
		long_options.push_back(
			{entry.long_name, entry.argument ? required_argument : no_argument, nullptr, option_value(i)});
		if (entry.short_name)
			short_options += entry.short_name;
	}
	long_options.push_back({nullptr, 0, nullptr, 0});

	// Each option's value as given, the last one winning; applied once the variables are in.
	std::vector<setting> given(option_count);
	// The messages are our own, each on one line.
	opterr = 0;
	int option;
	while ((option = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr)) != -1) {
		if (option == ':' || option == '?')
			return option_error(argv[optind - 1], optopt, option == ':');
		for (size_t i = 0; i < option_count; i++) {
			if (option_value(i) != option)
				continue;
			given[i] = {optarg ? optarg : "", out.option_names[i].c_str()};
			// Help and version act where they stand: the rest of the line is not read.
			if (option_table[i].apply == show_help || option_table[i].apply == show_version)
				return option_table[i].apply(out, given[i]);
		}
	}
	if (argc - optind > 1)
		return usage_error("one FILE at most, not also " + quote_name(argv[optind + 1]));
	if (optind < argc)
		out.document.name = argv[optind];
	for (size_t i = 0; i < option_count; i++) {
		if (option_table[i].variable)
			from_environment(given[i], option_table[i].variable);
		if (!given[i].value)
			continue;
		outcome applied = option_table[i].apply(out, given[i]);
		if (!applied.go_on)
			return applied;
	}
	if (out.text && out.raw)
		return usage_error("--text and --raw cannot go together");
	out.document.reading = out.text ? READ_TEXT : out.raw ? READ_BYTES : READ_AS_FOUND;
	if (out.export_to && out.record)
		return usage_error("--export shows nothing and records nothing, so it cannot go with --record");
	if (out.record) {
		// A recording shows nothing: it stands for the display, whatever PC_DISPLAY says.
		if (out.display.value && out.display.source[0] == '-' && strcmp(out.display.value, "none") != 0)
			return usage_error("--record shows nothing, so it cannot go with --display=" +
					   quote_name(out.display.value));
		out.display = {"record", "--record"};
	} else if (out.record_scale || out.record_aspect) {
		return usage_error(std::string(out.record_scale ? "--record-scale" : "--record-aspect") +
				   " is only for --record");
	}
	return go_on;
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
	return fstat(STDIN_FILENO, &input) == 0 && stat("/dev/null", &null_device) == 0 && S_ISCHR(input.st_mode) &&
	       input.st_rdev == null_device.st_rdev;
}

// The one font every frontend draws with, loaded when one first needs it: the
// one the font setting names, else the system's, in the code page's order.
class font_source {
public:
	font_source(const setting &named, const code_page &page) : named(named), page(page) {}

	// The font; null when there is none. A font that was named but cannot be used is
	// said and makes refused true: the run ends before anything is shown.
	const vga_font *get(bool &refused)
	{
		refused = false;
		if (!tried) {
			tried = true;
			char error[320];
			if (named.value) {
				ok = font_load(named.value, font, error, sizeof error, page.unicode);
				if (!ok)
					fprintf(stderr, "quorla: %s names no usable 8x16 console font: %s\n",
						named.source, error);
				named_failed = !ok;
			} else if (page.number == 437) {
				// Code page 437 is the VGA's own font, as the system has it.
				ok = font_load_system(font);
			} else {
				ok = font_build_system(page.unicode, font) == 0;
			}
		}
		refused = named_failed;
		return ok ? &font : nullptr;
	}

	// What to install when the system has no font for the code page.
	std::string missing() const
	{
		return page.number == 437 ? "install console-data or set PC_FONT"
					  : "install console-setup-linux or set PC_FONT";
	}

private:
	const setting &named;
	const code_page &page;
	bool tried = false, ok = false, named_failed = false;
	vga_font font;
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

// A frontend, or why there is none: refused ends the run with status.
struct choice {
	frontend *screen;
	bool refused;
	int status;
};

// The window, when one can open; asked is true when the display setting names it.
choice try_window(font_source &fonts, bool asked)
{
	bool refused;
	const vga_font *font = fonts.get(refused);
	if (refused)
		return {nullptr, true, EXIT_SETTINGS};
	if (!font) {
		if (asked)
			fprintf(stderr, "quorla: no 8x16 console font found for the window; %s\n",
				fonts.missing().c_str());
		return {nullptr, false, 0};
	}
	return {window_frontend(*font, asked), false, 0};
}

// The terminal, with the picture in pixels where that is wanted and a font is there.
choice try_terminal(font_source &fonts, graphics_choice graphics)
{
	const vga_font *glyphs = nullptr;
	if (graphics_choice_probes(graphics)) {
		bool refused;
		// Without a font, the terminal shows text cells.
		glyphs = fonts.get(refused);
		if (refused)
			return {nullptr, true, EXIT_SETTINGS};
	}
	frontend *screen = terminal_frontend(graphics, glyphs);
	// A terminal of a type unknown here is said, never passed over for no screen at all.
	if (!screen && !terminal_type_problem().empty()) {
		fprintf(stderr, "quorla: %s\n", terminal_type_problem().c_str());
		return {nullptr, true, EXIT_SETTINGS};
	}
	return {screen, false, 0};
}

// The recording to the file --record names, drawn with the font the window would take.
choice try_record(const settings &s, font_source &fonts)
{
	bool refused;
	const vga_font *font = fonts.get(refused);
	if (refused)
		return {nullptr, true, EXIT_SETTINGS};
	if (!font) {
		fprintf(stderr, "quorla: no 8x16 console font found to record with; %s\n", fonts.missing().c_str());
		return {nullptr, true, EXIT_SETTINGS};
	}
	std::string reason;
	frontend *recording = record_frontend({s.record, s.record_scale, s.record_aspect}, *font, reason);
	if (!recording) {
		fprintf(stderr, "quorla: %s\n", reason.c_str());
		return {nullptr, true, EXIT_SETTINGS};
	}
	return {recording, false, 0};
}

// The frontend the display setting asks for, by its rule.
choice choose_frontend(const settings &s, font_source &fonts)
{
	const display_rule *rule = nullptr;
	for (const display_rule &r : display_rules) {
		// Only --record itself asks for a recording.
		if (r.tries[0] == SHOW_RECORD && !s.record)
			continue;
		if (r.name == s.display.value || (r.name && s.display.value && strcmp(r.name, s.display.value) == 0))
			rule = &r;
	}
	graphics_choice graphics;
	if (s.graphics.value && !graphics_choice_parse(s.graphics.value, graphics)) {
		fprintf(stderr, "quorla: %s must be %s, not %s\n", s.graphics.source, graphics_choice_names().c_str(),
			quote_name(s.graphics.value).c_str());
		return {nullptr, true, EXIT_SETTINGS};
	}
	if (!rule) {
		fprintf(stderr, "quorla: %s must be window, terminal or none, not %s\n", s.display.source,
			quote_name(s.display.value).c_str());
		return {nullptr, true, EXIT_SETTINGS};
	}
	for (int i = 0; i < rule->count; i++) {
		choice tried = {nullptr, false, 0};
		switch (rule->tries[i]) {
		case SHOW_WINDOW:
			tried = try_window(fonts, rule->name != nullptr);
			break;
		case SHOW_TERMINAL:
			tried = try_terminal(fonts, graphics);
			break;
		case SHOW_NONE:
			tried = {none_frontend(), false, 0};
			break;
		case SHOW_RECORD:
			tried = try_record(s, fonts);
			break;
		}
		if (tried.screen || tried.refused)
			return tried;
	}
	// Every frontend the rule tried has failed: say what was missing, the window first where it was tried.
	std::string asked = std::string(s.display.source) + "=" + quote_name(s.display.value);
	if (rule->tries[0] == SHOW_WINDOW)
		fprintf(stderr, "quorla: no window can open here, and no terminal to show %s on instead\n",
			asked.c_str());
	else
		fprintf(stderr, "quorla: no terminal to show %s on\n", asked.c_str());
	return {nullptr, true, EXIT_SETTINGS};
}

// Opens the trace file the setting names, if any; false when it cannot be written.
bool open_trace(const setting &trace)
{
	if (!trace.value)
		return true;
	FILE *file = fopen(trace.value, "w");
	if (!file) {
		fprintf(stderr, "quorla: cannot write the trace to %s: %s\n", quote_name(trace.value).c_str(),
			strerror(errno));
		return false;
	}
	static char trace_buffer[1 << 16];
	setvbuf(file, trace_buffer, _IOFBF, sizeof trace_buffer);
	trace_to(file, trace.value);
	return true;
}

// Runs the reader on the PC with the document set up and the frontend chosen; gives the exit status.
int run(const settings &s, document_setup &document)
{
	font_source fonts(s.font, *document.page);
	// A code page named outright must have its glyphs in the system's fonts.
	if (s.code_page && strcmp(s.code_page, "auto") != 0 && !s.font.value && document.page->number != 437) {
		bool refused;
		if (!fonts.get(refused)) {
			fprintf(stderr, "quorla: no installed console font has every glyph of code page %u; %s\n",
				document.page->number, fonts.missing().c_str());
			return EXIT_SETTINGS;
		}
	}
	choice chosen = choose_frontend(s, fonts);
	if (!chosen.screen)
		return chosen.status;
	frontend *screen = chosen.screen;
	if (!open_trace(s.trace)) {
		screen->finish(EXIT_SETTINGS);
		return EXIT_SETTINGS;
	}
	key_source *keys = stdin_keys();
	if (screen->keyboard() && (isatty(STDIN_FILENO) || stdin_is_dev_null()))
		keys = screen->keyboard();
	int status = screen->finish(reader_run(screen, keys, document.served));
	// A document the user named and that cannot be had is worth a word; quorla.doc missing is not.
	if (status == 255 && s.document.name && pc.document_error)
		fprintf(stderr, "quorla: cannot open %s: %s\n", quote_name(s.document.name).c_str(), pc.document_error);
	return status;
}

}

int main(int argc, char **argv)
{
	hold_standard_descriptors();
	// Text is read in the locale's character set and transliterated by its rules;
	// the window's title is given to the desktop in it too.
	setlocale(LC_CTYPE, "");
	settings s;
	outcome read = read_settings(argc, argv, s);
	if (!read.go_on)
		return read.status;
	break_install();

	if (s.code_page && strcmp(s.code_page, "auto") != 0)
		s.document.page = code_page_find((unsigned)atoi(s.code_page));
	document_setup document;
	step_result prepared = document_prepare(s.document, document);
	int status = prepared.status;
	if (prepared.ok()) {
		if (s.export_to) {
			step_result exported = document_export(document, s.export_to);
			status = exported.status;
			if (!exported.message.empty())
				fprintf(stderr, "quorla: %s\n", exported.message.c_str());
		} else {
			status = run(s, document);
		}
	} else if (!prepared.message.empty()) {
		fprintf(stderr, "quorla: %s\n", prepared.message.c_str());
	}
	// The screen is given back and the trace written: a signal that ended the run may now end quorla.
	break_end_by_signal(status);
	return status;
}
