// The lines of a document read as text, in its own characters, as the reader
// gets them: laid out as the text converter serves them (its line ends, its
// long lines wrapped at the row, by the cells each character takes in the code
// page, Arabic letters by the forms their joining gives them where the code
// page has those), each line in the order it is read, with where it ends in
// what the reader is served. The page says them to a screen reader as they come into
// view, with what the code page could not show as it was written.
#ifndef QUORLA_WEB_LINES_H
#define QUORLA_WEB_LINES_H

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "conversion.h"
#include "line_format.h"
#include "text_document.h"

// A line of the document: its characters as UTF-8, and the bytes served up to
// and with the CR that ends it (all of them for a last line without one).
struct document_line {
	uint64_t end;
	std::string text;
};

class document_lines {
public:
	~document_lines() { close(); }

	// Lays out text of form's character set for form's code page from now on;
	// false when it cannot be converted.
	bool open(const text_form &form);
	// Takes the next count bytes of the text.
	void take(const uint8_t *bytes, size_t count);
	// At the end of the text: what was held back, and the last line.
	void finish();
	void close();

	// The lines laid out and not yet taken from here, first to last.
	std::deque<document_line> lines;

private:
	// A byte of the row being wrapped, and the character it is (a part) of.
	struct row_byte {
		uint8_t byte;
		bool first;   // the first byte of its character
		uint32_t character;
		uint32_t then;   // a character after it that takes no byte (the alef of lam alef), or 0
	};

	void put_character(uint32_t character);
	void put_joining();
	void put_coded(uint32_t shown, uint32_t character);
	void put_byte(uint8_t byte, uint32_t character, bool first);
	void end_row(size_t length);
	void line_end();
	size_t wrapped_length(size_t length) const;

	text_decoder *decoder = nullptr;
	code_page_encoder *encoder = nullptr;
	const code_page *page = nullptr;
	bool wrap = true;
	bool shapes = false;                  // Arabic letters take the contextual forms the code page has
	uint32_t joining[TEXT_JOINING_MAX];   // letters that join, waiting for the character after them
	size_t joining_count = 0;
	std::vector<uint8_t> held;   // bytes that begin a character the text has not finished yet
	row_byte row[ROW_CELLS];
	size_t row_length = 0, row_cells = 0, row_break = 0;
	bool after_cr = false;
	bidi_direction direction = BIDI_NEUTRAL;
	bidi_direction strong[256];
	uint64_t served = 0;      // the bytes served so far
	std::string line;         // the line's characters put out so far
	bool line_open = false;   // bytes of a line have been served since the last CR
};

// The page's lines of the run under way. They are laid out from the bytes of
// the page's document as the run reads them (web_lines_take), from the first
// on, and once the run serves the document as text in a form now known.
// Forgets the lines of the run before: a run begins, which wants its lines or not.
void page_lines_reset(bool wanted);
// The run serves its document: as text in form, or (null) as its bytes, whose lines the screen's rows show.
void page_lines_begin(const text_form *form);

#endif
