#include "run_document.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "machine.h"
#include "quote.h"
#include "reader_program.h"

// Says a message, a success's too, as "quorla: message" on standard error.
static void step_say(const step_result &result)
{
	if (!result.message.empty())
		fprintf(stderr, "quorla: %s\n", result.message.c_str());
}

int step_report(const step_result &result)
{
	if (!result.ok() && !result.message.empty())
		fprintf(stderr, "quorla: %s\n", result.message.c_str());
	return result.status;
}

step_result missing_glyphs_notice(size_t count, const std::string &name, unsigned page)
{
	if (count == 0)
		return {};
	bool one = count == 1;
	return {EXIT_DONE, std::to_string(count) + (one ? " character of " : " characters of ") + name +
				   (one ? " has" : " have") + " no glyph in code page " + std::to_string(page) +
				   (one ? "; it shows as ?" : "; they show as ?")};
}

// The name a document is told by in a message.
static std::string told_name(const document_wish &wish)
{
	if (!wish.name)
		return "quorla.doc";
	return strcmp(wish.name, "-") == 0 ? "standard input" : quote_name(wish.name);
}

int run_document(const document_wish &wish, const char *export_to, const seat_picker &pick)
{
	document_setup document;
	step_result prepared = document_prepare(wish, document);
	if (!prepared.ok())
		return step_report(prepared);
	if (export_to) {
		step_result exported = document_export(document, export_to);
		// A message comes with success too (the code page written, a hard link split), a line each.
		for (size_t at = 0; at < exported.message.size();) {
			size_t end = std::min(exported.message.find('\n', at), exported.message.size());
			fprintf(stderr, "quorla: %.*s\n", (int)(end - at), exported.message.c_str() + at);
			at = end + 1;
		}
		if (exported.ok() && document.page)
			step_say(
				missing_glyphs_notice(document.missing_glyphs, told_name(wish), document.page->number));
		return exported.status;
	}
	reader_seat seat = pick(document);
	if (!seat.screen)
		return step_report(seat.result);
	served_document served = document.served;
	served.form.observe = seat.rows;
	served.form.observe_context = seat.rows_context;
	int status = seat.screen->finish(reader_run(seat.screen, seat.keys, served));
	// Now that the screen is back: what of the text could not be shown.
	if (document.page)
		step_say(missing_glyphs_notice(pc.missing_glyphs, told_name(wish), document.page->number));
	// A document the user named and that cannot be had is worth a word. quorla.doc here
	// missing is what a script may mean, so it is told only to a person at a terminal,
	// who likely tried quorla for the first time in a folder of other files.
	if (status == EXIT_NOT_OPENED && wish.name && pc.document_error) {
		fprintf(stderr, "quorla: cannot open %s: %s\n", quote_name(wish.name).c_str(), pc.document_error);
	} else if (status == EXIT_NOT_OPENED && !wish.name && isatty(STDERR_FILENO)) {
		struct stat info;
		if (stat("quorla.doc", &info) != 0 && errno == ENOENT)
			fputs("quorla: no quorla.doc here; name a file: quorla FILE (see quorla --help)\n", stderr);
		else if (pc.document_error)
			fprintf(stderr, "quorla: cannot open quorla.doc: %s\n", pc.document_error);
	}
	return status;
}
