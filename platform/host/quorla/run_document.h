// One run of the reader on a document, as every program built on the emulated
// PC makes it: the document prepared (its code page goes to the machine with
// it), the reader run on the frontend the program seats it at (or the
// document exported instead), and the status the program ends with.
#ifndef QUORLA_HOST_RUN_DOCUMENT_H
#define QUORLA_HOST_RUN_DOCUMENT_H

#include <functional>

#include "document_setup.h"
#include "exit_status.h"
#include "frontend.h"
#include "keys.h"

// Where the reader runs: the frontend and the keys; or, when screen is null,
// the failed result that ends the run.
struct reader_seat {
	frontend *screen = nullptr;
	key_source *keys = nullptr;
	step_result result;
	text_row_observer rows = nullptr;   // told each row of a text document served, if set
	void *rows_context = nullptr;
};

// Picks the seat once the document, and so its code page, is known.
using seat_picker = std::function<reader_seat(const document_setup &document)>;

// Runs the reader on the document wish names at the seat pick gives, or with
// export_to writes the document there instead; says on standard error why a
// step failed and gives the exit status.
int run_document(const document_wish &wish, const char *export_to, const seat_picker &pick);

// The words for count characters of the document named name that had no glyph in
// code page page and show as '?': a success's message; none when count is 0.
step_result missing_glyphs_notice(size_t count, const std::string &name, unsigned page);

// Says a failed step's message, when it has one, as "quorla: message" on standard error; gives its status.
int step_report(const step_result &result);

#endif
