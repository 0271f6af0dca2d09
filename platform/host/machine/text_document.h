// A document read as text in some character set and served as the reader
// reads its files: a DOS code page with CR LF line ends, its long lines wrapped
// at the screen's 80 columns. The bytes are converted a block at a time as they
// are read, so a document of any length, or one still being written into a
// pipe, starts at once and takes no more memory.
#ifndef QUORLA_HOST_TEXT_DOCUMENT_H
#define QUORLA_HOST_TEXT_DOCUMENT_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <vector>

#include "bidi.h"
#include "code_page.h"
#include "conversion.h"
#include "line_format.h"

// Where the text comes from: up to size bytes into buffer; the count, 0 at its end, negative on failure.
typedef ssize_t (*text_source)(void *context, uint8_t *buffer, size_t size);

#define TEXT_INPUT_SIZE 16384
#define TEXT_CODED_SIZE 4096
#define TEXT_CONVERTED_SIZE 16384
// Characters decoded at a time.
#define TEXT_DECODED_MAX 16
// No character: a byte that is not the first of one.
#define TEXT_NO_CHARACTER 0xFFFFFFFFu
// Arabic letters held back at most until what follows them decides their shapes.
#define TEXT_JOINING_MAX 32
// The contextual forms of Arabic letters: U+FB50 to U+FEFF.
#define ARABIC_FORMS_FIRST 0xFB50u
#define ARABIC_FORMS_COUNT 0x3B0u

// How a row served ended.
enum text_row_end {
	ROW_AT_CR,         // at the CR that ends it and the line: a line end or a wrap
	ROW_GOES_ON,       // its line goes on in the next row, past the screen's edge (without wrap)
	ROW_AT_TEXT_END,   // the text ends after it, without a CR
};

// Told each row as it is served: its characters as the text had them, before
// the code page and in the order they were written (a tab as a blank, a
// malformed sequence as U+FFFD, the letters of a ligature both), and the count
// of bytes served up to its end, its CR with it.
typedef void (*text_row_observer)(void *context, const uint32_t *characters, size_t count, uint64_t end,
				  text_row_end how);

// The form the text is served in.
struct text_form {
	const char *charset = nullptr;            // the text's, as iconv names it; null or empty: the locale's
	const code_page *page = &code_pages[0];   // the code page served
	bool wrap = true;                         // a line longer than the row goes on in the next
	text_row_observer observe = nullptr;      // told each row served, if set
	void *observe_context = nullptr;
};

struct text_document {
	text_decoder *decoder;        // the text's character set to characters
	text_decoder *ahead;          // the same, to look ahead in a line
	code_page_encoder *encoder;   // characters to the code page
	text_source source;
	void *context;
	text_form form;
	bool utf8;          // the text is UTF-8, put in the code page by the encoder's own loop
	bool shapes;        // Arabic letters are shaped first: the code page has their contextual forms
	bool input_ended;   // the source has given its last byte
	bool input_failed;
	bool decoded_all;   // the input is in the code page, what the decoder held back too
	bool flushed;       // and the row is out
	bool after_cr;      // the last byte put out was a CR
	size_t input_start, input_end;
	uint64_t input_offset;   // of input[0] in the text
	// Whether a line draws boxes, which decides the cut of a transliteration wider
	// than its character: the line as coded before the coded buffer's start did;
	// the line up to behind_known in the coded buffer did, behind_box; a box
	// ahead in the line of a character before offset box_ahead_before, none
	// ahead of one before offset clear_ahead_before, and no box at all in the
	// lines after it up to clear_lines_before (offsets of the text).
	bool box_code[256];   // the page's codes that draw boxes
	bool box_line_open;
	size_t behind_known;
	bool behind_box;
	size_t boxes_seen;   // box-drawing characters the encoder had put in at that look
	uint64_t box_ahead_before, clear_ahead_before, clear_lines_before;
	// Wider transliterations before offset decided_before are cut or not, as decided_narrow says.
	uint64_t decided_before;
	bool decided_narrow;
	// Characters decoded and not yet coded: a wider transliteration waits for the rest of its line.
	uint32_t pending[TEXT_DECODED_MAX];
	size_t pending_count;
	size_t coded_start, coded_end;   // the text in the code page, before its line ends and wrapping
	size_t converted_start, converted_end;
	// The row being wrapped: its bytes, the cells they take, and the length up to its last blank.
	uint8_t row[ROW_CELLS];
	size_t row_length, row_cells, row_break;
	bidi_direction line_direction;   // of the line the row is of, by its first strong character
	bool turns_round[256];           // the codes of the page that can make a row read otherwise than stored
	bidi_direction strong[256];      // the direction each code gives a line it is the first strong one of
	bool page_turns;                 // some code of the page can
	// Letters that join, waiting for the character after them.
	uint32_t joining[TEXT_JOINING_MAX];
	size_t joining_count;
	// What each contextual form becomes in the code page: itself or a stand-in; found when first asked.
	bool forms_found;
	uint32_t forms[ARABIC_FORMS_COUNT];
	uint64_t converted_offset;   // of converted[0] in what is served
	// For an observer: the character each byte coded and each byte of the row
	// is the first of (TEXT_NO_CHARACTER for the rest), and one before it that
	// took no byte (the lam of lam alef); the row served, not yet told.
	uint32_t byte_character, byte_before;   // of the byte being laid out
	uint32_t drawn_by_next;                 // a character coded as no byte, for the next byte
	uint32_t row_character[ROW_CELLS], row_before[ROW_CELLS];
	uint32_t told[2 * ROW_CELLS];
	size_t told_count;
	bool told_pending;
	uint32_t joining_written[TEXT_JOINING_MAX];   // the joining letters as written
	uint8_t input[TEXT_INPUT_SIZE];
	uint8_t coded[TEXT_CODED_SIZE];
	uint8_t converted[TEXT_CONVERTED_SIZE];
	uint32_t coded_character[TEXT_CODED_SIZE], coded_before[TEXT_CODED_SIZE];
};

// Starts reading text in form's character set from source, to serve in form's code
// page; false, with errno set, when it cannot be converted (EINVAL: no such conversion).
bool text_document_open(text_document &document, const text_form &form, text_source source, void *context);

// Fills up to size bytes of buffer with the converted text. Each character is as
// code_page_encode puts it in the code page, Arabic letters first shaped by
// their joining (a contextual form the code page lacks as another form of the
// letter it has), a transliteration wider than its character cut to its cells
// in a line that draws boxes; a malformed sequence (text_decoder_malformed) is
// one '?'. LF becomes CR LF, a CR and a CR LF
// stay; with wrap, a line longer than the row ends after its last blank within
// the row (a blank that would go past the row is dropped), or at the row's end
// where it has none. Each row is then put in the order it is seen, by the
// bidirectional algorithm in the direction of its line; a row of a right-to-left
// line that the wrap ended loses its blanks at the end, which would be seen first.
// With an observer, each row is told to it as it is served; the bytes are the same.
// Gives the count; 0 at the end; negative when the source failed before any byte.
ssize_t text_document_read(text_document &document, uint8_t *buffer, size_t size);

// The count of characters of the text so far that had no glyph and became '?'.
size_t text_document_missing(const text_document &document);

// Releases the converters.
void text_document_close(text_document &document);

// The characters of the bytes read in charset (null: the locale's), at most max of
// them, a malformed sequence as '?', Arabic letters in the forms their joining gives
// them; false, with errno set, when charset cannot be read.
bool text_characters(const char *charset, const uint8_t *bytes, size_t size, size_t max,
		     std::vector<uint32_t> &characters);

#endif
