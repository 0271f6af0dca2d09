#include "options.h"

#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "code_page.h"
#include "program_font.h"
#include "program_host.h"
#include "quote.h"
#include "record_size.h"

#define HELP_COLUMN 24

namespace {

// A one-line complaint about the command line.
step_result usage_error(const std::string &message)
{
	return step_result::failed(EXIT_SETTINGS, message + "; see 'quorla --help'");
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

// auto, or the number of a listed page written as its digits alone (no sign,
// space or leading zero, and so nothing that wraps round to a listed one).
step_result check_code_page(settings &s, const setting &given)
{
	if (strcmp(given.value, "auto") == 0)
		return {};
	std::string known;
	for (const code_page *page : code_pages_by_number()) {
		if (std::to_string(page->number) == given.value) {
			s.page = page;
			return {};
		}
		known += std::string(known.empty() ? "" : ", ") + std::to_string(page->number);
	}
	return usage_error(std::string(given.source) + " must be auto or one of " + known + ", not " +
			   quote_name(given.value));
}

step_result check_record_scale(settings &s, const setting &given)
{
	const char *value = given.value;
	if (strlen(value) != 1 || value[0] < '1' || value[0] > '0' + RECORD_SCALE_MAX)
		return usage_error("--record-scale must be 1, 2, 3 or 4, not " + quote_name(value));
	s.scale = value[0] - '0';
	return {};
}

step_result check_display(settings &, const setting &given)
{
	if (!display_name_known(given.value))
		return usage_error(std::string(given.source) + " must be " + display_names() + ", not " +
				   quote_name(given.value));
	return {};
}

step_result check_graphics(settings &s, const setting &given)
{
	if (!graphics_choice_parse(given.value, s.graphics_mode))
		return usage_error(std::string(given.source) + " must be " + graphics_choice_names() + ", not " +
				   quote_name(given.value));
	return {};
}

enum option_kind {
	OPTION_FLAG,      // no value: sets its flag
	OPTION_VALUE,     // a value, kept as given in its setting, then checked
	OPTION_HELP,      // writes the help and ends, where it stands on the line
	OPTION_VERSION,   // writes the version and ends, where it stands on the line
};

// Each option once: its names, its kind and the setting it gives, its help, and its check.
struct option_entry {
	char short_name;   // 0: none
	const char *long_name;
	option_kind kind;
	const char *argument;       // the value's name, as --help shows it (OPTION_VALUE)
	const char *variable;       // the PC_ variable that gives the same setting; null: none
	const char *help;           // for --help: lines of it after the first are indented as it is
	bool settings::*flag;       // OPTION_FLAG
	setting settings::*value;   // OPTION_VALUE
	// Checks an OPTION_VALUE and reads what it means into settings; null when any value will do.
	step_result (*check)(settings &, const setting &);
	// The help made from a table of another room, wrapped to fit; null: help as written.
	std::string (*made_help)() = nullptr;
};

const option_entry option_table[] = {
	{'t', "text", OPTION_FLAG, nullptr, nullptr,
	 "FILE is text in the locale's character set: show it in\n"
	 "a code page with CR LF line ends, long lines wrapped",
	 &settings::text, nullptr, nullptr},
	{'r', "raw", OPTION_FLAG, nullptr, nullptr,
	 "take FILE's bytes as stored, even where it is plainly\n"
	 "UTF-8 text (as quorla.doc found here always is)",
	 &settings::raw, nullptr, nullptr},
	{0, "codepage", OPTION_VALUE, "CP", nullptr,
	 "the code page the PC holds: its font, and with --text\n"
	 "the codes the text becomes; auto (the default with\n"
	 "--text) takes the one that shows most of the text",
	 nullptr, &settings::codepage, check_code_page},
	{0, "no-wrap", OPTION_FLAG, nullptr, nullptr, "with --text, cut long lines at 80 columns, not wrap them",
	 &settings::no_wrap, nullptr, nullptr},
	{0, "export", OPTION_VALUE, "OUT", nullptr,
	 "show nothing and write the document to OUT as the\n"
	 "reader gets it: a quorla.doc for QUORLA.COM; says\n"
	 "which code page DOS must then hold",
	 nullptr, &settings::export_to, nullptr},
	{0, "display", OPTION_VALUE, "MODE", "PC_DISPLAY",
	 "window, terminal or none; by default a window where a\n"
	 "desktop is, else this terminal, else none",
	 nullptr, &settings::display, check_display},
	{0, "trace", OPTION_VALUE, "FILE", "PC_TRACE", "write the frame-exact trace of the run to FILE", nullptr,
	 &settings::trace, nullptr},
	{0, "font", OPTION_VALUE, "FILE", "PC_FONT",
	 "draw the window, and the terminal's picture in pixels,\n"
	 "with this 8x16 PSF console font",
	 nullptr, &settings::font, nullptr},
	{0, "terminal-graphics", OPTION_VALUE, "MODE", "PC_TERMINAL_GRAPHICS", nullptr, nullptr, &settings::graphics,
	 check_graphics,
	 // The protocols' own table names them, so that a new one needs no word here.
	 [] {
		 return graphics_choice_names() + ": how the terminal shows the picture; auto takes " +
			graphics_auto_order();
	 }},
	{0, "record", OPTION_VALUE, "OUT", nullptr,
	 "show nothing and write every frame, in virtual time, to\n"
	 "OUT: an animated GIF (.gif), H.264 (.mp4) or VP9 (.webm)",
	 nullptr, &settings::record, nullptr},
	{0, "record-scale", OPTION_VALUE, "N", nullptr,
	 "grow the recording's dots N times (1 to 4; by default 1\n"
	 "for a GIF, 2 for video)",
	 nullptr, &settings::record_scale, check_record_scale},
	{0, "record-aspect", OPTION_FLAG, nullptr, nullptr, "record at 4:3 as the window shows it, not square dots",
	 &settings::record_aspect, nullptr, nullptr},
	{'h', "help", OPTION_HELP, nullptr, nullptr, "show this help and exit", nullptr, nullptr, nullptr},
	{'V', "version", OPTION_VERSION, nullptr, nullptr, "show the version and exit", nullptr, nullptr, nullptr},
};

const size_t option_count = sizeof option_table / sizeof option_table[0];

// getopt's value for the option at index i of the table.
int option_value(size_t i)
{
	return option_table[i].short_name ? option_table[i].short_name : 256 + (int)i;
}

// A paragraph with its words wrapped into lines of at most width columns, a newline between lines.
std::string wrapped(const std::string &paragraph, size_t width)
{
	std::string lines;
	size_t column = 0, at = 0;
	while (at < paragraph.size()) {
		size_t end = paragraph.find(' ', at);
		if (end == std::string::npos)
			end = paragraph.size();
		std::string word = paragraph.substr(at, end - at);
		if (column > 0 && column + 1 + word.size() > width) {
			lines += '\n';
			column = 0;
		} else if (column > 0) {
			lines += ' ';
			column++;
		}
		lines += word;
		column += word.size();
		at = end + 1;
	}
	return lines;
}

// Writes a paragraph to standard output, its words wrapped at 79 columns.
void print_wrapped(const std::string &paragraph)
{
	printf("%s\n", wrapped(paragraph, 79).c_str());
}

// The options, each with its names, value and help, in the table's order.
void print_options()
{
	for (const option_entry &entry : option_table) {
		std::string names = entry.short_name ? std::string("  -") + entry.short_name + ", " : "      ";
		names += std::string("--") + entry.long_name;
		if (entry.kind == OPTION_VALUE)
			names += std::string("=") + entry.argument;
		if (names.size() >= HELP_COLUMN - 1)
			names += "\n" + std::string(HELP_COLUMN, ' ');
		else
			names += std::string(HELP_COLUMN - names.size(), ' ');
		std::string help = entry.made_help ? wrapped(entry.made_help(), 79 - HELP_COLUMN) : entry.help;
		for (size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += HELP_COLUMN + 1)
			help.insert(at + 1, HELP_COLUMN, ' ');
		printf("%s%s\n", names.c_str(), help.c_str());
	}
}

void print_help()
{
	fputs("Usage: quorla [OPTION]... [FILE]\n"
	      "Roll FILE, or quorla.doc in the current directory, up an emulated VGA text\n"
	      "screen a few scan lines a frame, in step with the vertical retrace. With FILE\n"
	      "-, the document is standard input and the keys come from the terminal.\n"
	      "A FILE that is plainly UTF-8 text is read as with --text.\n"
	      "\n",
	      stdout);
	print_options();
	// Only the code pages the program draws whole are offered.
	std::string pages = "Code pages:";
	for (const code_page *page : code_pages_by_number()) {
		vga_font font;
		if (!program_font_for(*page, font))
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
}

// The complaint for an option getopt did not take, as getopt means it: unknown,
// ambiguous (with the options it could be), given a value it takes none of, or
// missing its value.
step_result option_error(const char *argument, int option_character, bool missing_value)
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

// Puts each option as given into its setting, the variables where no option
// gave one (an empty variable counts as unset), and checks each value.
step_result apply_options(const std::vector<setting> &given, settings &out)
{
	for (size_t i = 0; i < option_count; i++) {
		const option_entry &entry = option_table[i];
		setting value = given[i];
		const char *variable = entry.variable ? environment_value(entry.variable) : nullptr;
		if (!value.value && variable && *variable)
			value = {variable, entry.variable};
		if (!value.value)
			continue;
		if (entry.kind == OPTION_FLAG)
			out.*entry.flag = true;
		if (entry.kind != OPTION_VALUE)
			continue;
		out.*entry.value = value;
		step_result checked = entry.check ? entry.check(out, value) : step_result();
		if (!checked.ok())
			return checked;
	}
	return {};
}

// The settings that go together, and what they come to for the document and the frontend.
step_result combine(settings &s)
{
	if (s.text && s.raw)
		return usage_error("--text and --raw cannot go together");
	s.document.reading = s.text ? READ_TEXT : s.raw ? READ_BYTES : READ_AS_FOUND;
	s.document.page = s.page;
	s.document.wrap = !s.no_wrap;
	if (s.export_to.value && s.record.value)
		return usage_error("--export shows nothing and records nothing, so it cannot go with --record");
	if (s.record.value) {
		// A recording shows nothing: it stands for the display, whatever PC_DISPLAY says.
		if (s.display.value && s.display.source[0] == '-' && strcmp(s.display.value, "none") != 0)
			return usage_error("--record shows nothing, so it cannot go with --display=" +
					   quote_name(s.display.value));
	} else if (s.record_scale.value || s.record_aspect) {
		return usage_error(std::string(s.record_scale.value ? "--record-scale" : "--record-aspect") +
				   " is only for --record");
	}
	s.show = {s.display, s.font, s.graphics_mode, {s.record.value, s.scale, s.record_aspect}, s.page != nullptr};
	return {};
}

}

settings_read read_settings(int argc, char **argv, const standard_descriptors &held, settings &out)
{
	std::vector<struct option> long_options;
	std::string short_options = ":";
	std::vector<std::string> &option_names = out.option_names;
	for (size_t i = 0; i < option_count; i++) {
		const option_entry &entry = option_table[i];
		option_names.push_back(std::string("--") + entry.long_name);
		long_options.push_back({entry.long_name, entry.kind == OPTION_VALUE ? required_argument : no_argument,
					nullptr, option_value(i)});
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
			return {false, option_error(argv[optind - 1], optopt, option == ':')};
		for (size_t i = 0; i < option_count; i++) {
			if (option_value(i) != option)
				continue;
			given[i] = {optarg ? optarg : "", option_names[i].c_str()};
			// Help and version act where they stand: the rest of the line is not read.
			if (option_table[i].kind == OPTION_HELP)
				print_help();
			else if (option_table[i].kind == OPTION_VERSION)
				printf("quorla %s\n", QUORLA_VERSION);
			else
				continue;
			return {false, finish_standard_output(held)};
		}
	}
	if (argc - optind > 1)
		return {false, usage_error("one FILE at most, not also " + quote_name(argv[optind + 1]))};
	if (optind < argc)
		out.document.name = argv[optind];
	step_result applied = apply_options(given, out);
	if (applied.ok())
		applied = combine(out);
	return {applied.ok(), applied};
}
