#include "run_document.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "machine.h"
#include "quote.h"
#include "reader_program.h"

int step_report(const step_result &result)
{
	if (!result.ok() && !result.message.empty())
		fprintf(stderr, "quorla: %s\n", result.message.c_str());
	return result.status;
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
		return exported.status;
	}
	reader_seat seat = pick(document);
	if (!seat.screen)
		return step_report(seat.result);
	int status = seat.screen->finish(reader_run(seat.screen, seat.keys, document.served));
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
