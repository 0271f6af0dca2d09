// quorla: the reader on an emulated PC. The options and the PC_*
// variables are settings of that PC, never of the reader: which frontend shows
// it, where the trace goes, which font and code page it holds, and which file
// it serves as "quorla.doc", as stored or converted from text.
#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include "exit_status.h"
#include "frontend_choice.h"
#include "keyboard_break.h"
#include "options.h"
#include "output_files.h"
#include "program_host.h"
#include "quote.h"
#include "run_document.h"
#include "standard_descriptors.h"
#include "trace.h"

namespace {

// Opens the trace file the setting names, if any, to be written from the run's first frame.
step_result open_trace(const setting &trace)
{
	if (!trace.value)
		return {};
	FILE *file = open_output_file(trace.value);
	if (!file)
		return step_result::failed(EXIT_SETTINGS, "cannot write the trace to " + quote_name(trace.value) +
								  ": " + strerror(errno));
	static char trace_buffer[1 << 16];
	setvbuf(file, trace_buffer, _IOFBF, sizeof trace_buffer);
	trace_to(file, trace.value);
	return {};
}

// The frontend the settings ask for, the trace open, and the keys: the
// frontend's own keyboard where the keys are not redirected, else standard input.
reader_seat seat_reader(const settings &s, const document_setup &document, font_source &fonts)
{
	frontend_choice chosen = choose_frontend(s.show, *document.page, fonts);
	if (!chosen.screen)
		return {nullptr, nullptr, chosen.result};
	step_result trace = open_trace(s.trace);
	if (!trace.ok()) {
		chosen.screen->finish(trace.status);
		return {nullptr, nullptr, trace};
	}
	key_source *keys = stdin_keys();
	if (chosen.screen->keyboard() && !keys_redirected())
		keys = chosen.screen->keyboard();
	return {chosen.screen, keys, {}};
}

}

int quorla_main(int argc, char **argv)
{
	standard_descriptors held = hold_standard_descriptors();
	// Text is read in the locale's character set and transliterated by its rules;
	// the window's title is given to the desktop in it too.
	setlocale(LC_CTYPE, "");
	settings s;
	settings_read read = read_settings(argc, argv, held, s);
	if (!read.run)
		return step_report(read.result);
	step_result outputs = check_output_files(s, held);
	if (!outputs.ok())
		return step_report(outputs);
	break_install();

	font_source fonts(s.font);
	int status = run_document(s.document, s.export_to.value,
				  [&](const document_setup &document) { return seat_reader(s, document, fonts); });
	// The screen is given back and the trace written: a signal that ended the run may now end quorla.
	break_end_by_signal(status);
	return status;
}
