// The lines of a document served as text, in its own characters: the text
// converter tells each row it serves the reader (the observer of its form),
// and the rows are gathered here into lines, each with where it ends in what
// the reader is served. The page says them to a screen reader as they come
// into view, with what the code page could not show as it was written.
#ifndef QUORLA_WEB_LINES_H
#define QUORLA_WEB_LINES_H

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>

#include "text_document.h"

// A line of the document: its characters as UTF-8, and the bytes served up to
// and with the CR that ends it (all of them for a last line without one).
struct document_line {
	uint64_t end;
	std::string text;
};

class document_lines {
public:
	// Has the rows of a text served in form told here from now on.
	void watch(text_form &form);
	// Forgets the lines, and the rows told.
	void clear();

	// The lines served and not yet taken from here, first to last.
	std::deque<document_line> lines;

private:
	static void take_row(void *context, const uint32_t *characters, size_t count, uint64_t end, text_row_end how);

	std::string line;    // the line's characters told so far
	uint64_t told = 0;   // the bytes served up to the last row told
};

// Forgets the lines of the run before: a run begins, which wants its lines or not.
void page_lines_reset(bool wanted);
// The run serves its document as text in form, or (null) as its bytes, whose
// lines the screen's rows show: the page's lines are told the rows of form.
void page_lines_begin(text_form *form);

#endif
