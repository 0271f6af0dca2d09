// quorla's command line and PC_* variables: one table of options, each once,
// typed and pointing at the setting it gives; getopt's array, --help and the
// merge of the variables are made from it, and every value is checked where
// it is read.
#ifndef QUORLA_HOST_OPTIONS_H
#define QUORLA_HOST_OPTIONS_H

#include <string>
#include <vector>

#include "document_setup.h"
#include "exit_status.h"
#include "frontend_choice.h"
#include "standard_descriptors.h"

struct settings {
	// As the options and variables give them, each where its entry points.
	bool text = false, raw = false, no_wrap = false, record_aspect = false;
	setting display, trace, font, graphics, codepage, export_to, record, record_scale;
	// What the checks make of the values that are more than a name.
	const code_page *page = nullptr;   // named outright; null: auto, by the text, else 437
	graphics_choice graphics_mode;     // auto unless --terminal-graphics names one
	int scale = 0;                     // --record-scale; 0: the format's own
	// The whole of it, once every option is in.
	document_wish document;
	frontend_wish show;
	std::vector<std::string> option_names;   // "--" and each option's long name: the sources of settings
};

// What reading the command line came to: run with the settings, or end now
// with result (--help and --version end with EXIT_DONE once written; the
// message of a failure is to be said).
struct settings_read {
	bool run = false;
	step_result result;
};

// Reads the command line and the variables into out. held tells which
// standard descriptors were closed at start, for the output of --help and
// --version.
settings_read read_settings(int argc, char **argv, const standard_descriptors &held, settings &out);

#endif
