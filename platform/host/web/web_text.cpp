// The document's text for those who cannot see the picture: the lines of a
// document read as text in its own characters as they come into view, a row
// of the screen as the characters its codes draw in the code page the PC holds
// for one served as its bytes, and a code page's table, for the page's text
// of the document.
#include <emscripten.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "code_page.h"
#include "machine.h"
#include "picture.h"
#include "web_lines.h"

extern "C" {

// Writes row row (0 to 26) of the screen as UTF-8 into out (size bytes, ended
// by a 0), its trailing blanks left off; gives its length in bytes.
EMSCRIPTEN_KEEPALIVE int web_row_text(int row, char *out, int size)
{
	const code_page *page = pc.document.form.page;
	const uint16_t *cells = picture_source_of(pc.vga).cells + (size_t)row * VGA_COLUMNS;
	int length = 0, kept = 0;
	for (int column = 0; column < VGA_COLUMNS; column++) {
		uint8_t code = (uint8_t)cells[column];
		// Code 0 draws nothing, as a blank does.
		uint32_t c = code == 0 ? ' ' : page->unicode[code];
		static const uint8_t lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
		char bytes[4];
		int count = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
		for (int i = count - 1; i > 0; i--, c >>= 6)
			bytes[i] = (char)(0x80 | (c & 0x3F));
		bytes[0] = (char)(lead[count] | c);
		if (length + count >= size)
			break;
		for (int i = 0; i < count; i++)
			out[length++] = bytes[i];
		if (bytes[0] != ' ')
			kept = length;
	}
	out[kept] = 0;
	return kept;
}

// The character each of the 256 codes of code page number draws; null when
// there is no such code page.
EMSCRIPTEN_KEEPALIVE const uint32_t *web_code_page_unicode(int number)
{
	const code_page *page = code_page_find((unsigned)number);
	return page ? page->unicode : nullptr;
}
}

// ---- The lines of a document read as text, in its own characters.

namespace {

// The bytes read before the run's form is known, at most: the look at its first block takes fewer.
#define EARLY_BYTES_MAX (1u << 20)

struct page_lines_state {
	document_lines lines;
	bool begun = false;           // laid out in the run's form
	bool as_text = false;         // the run serves the document as text, laid out here
	bool lost = false;            // bytes were missed, or none are wanted: the screen's rows say the lines
	bool ended = false;           // the run has read to the document's end
	bool finished = false;        // and its last line is laid out
	uint64_t taken = 0;           // the document's bytes taken, from its first on
	std::vector<uint8_t> early;   // taken before the form was known
};

page_lines_state page_lines;

}   // namespace

// Lays out the last line, once the form is known and the end has been read.
static void finish_lines()
{
	if (page_lines.as_text && page_lines.ended && !page_lines.finished) {
		page_lines.lines.finish();
		page_lines.finished = true;
	}
}

void page_lines_reset(bool wanted)
{
	page_lines.lines.close();
	page_lines.lines.lines.clear();
	page_lines.begun = page_lines.as_text = page_lines.ended = page_lines.finished = false;
	page_lines.lost = !wanted;
	page_lines.taken = 0;
	page_lines.early.clear();
	page_lines.early.shrink_to_fit();
}

void page_lines_begin(const text_form *form)
{
	if (page_lines.begun)
		return;
	page_lines.begun = true;
	page_lines.as_text = form && !page_lines.lost && page_lines.lines.open(*form);
	if (page_lines.as_text)
		page_lines.lines.take(page_lines.early.data(), page_lines.early.size());
	page_lines.early.clear();
	page_lines.early.shrink_to_fit();
	finish_lines();
}

extern "C" {

// Takes count bytes the run has read from the page's document at position: those
// not taken before go to its lines; a read past them leaves the lines to the screen.
EMSCRIPTEN_KEEPALIVE void web_lines_take(const uint8_t *bytes, int count, double position)
{
	uint64_t at = (uint64_t)position, end = at + (uint64_t)count;
	if (page_lines.lost || end <= page_lines.taken)
		return;
	if (at > page_lines.taken || (!page_lines.begun && end > EARLY_BYTES_MAX)) {
		page_lines.lost = true;
		page_lines.as_text = false;
		return;
	}
	size_t skip = (size_t)(page_lines.taken - at), fresh = (size_t)count - skip;
	if (!page_lines.begun)
		page_lines.early.insert(page_lines.early.end(), bytes + skip, bytes + count);
	else if (page_lines.as_text)
		page_lines.lines.take(bytes + skip, fresh);
	page_lines.taken = end;
}

// A read of the page's document at position has found its end.
EMSCRIPTEN_KEEPALIVE void web_lines_ended(double position)
{
	if ((uint64_t)position < page_lines.taken)
		return;
	page_lines.ended = true;
	finish_lines();
}

// The next line of the document shown once shown bytes of what is served are:
// as UTF-8 into out (size bytes, ended by a 0, cut at a whole character), its
// length; -1 when no other is shown yet, -2 when the lines are the screen's rows.
EMSCRIPTEN_KEEPALIVE int web_line_shown(double shown, char *out, int size)
{
	if (!page_lines.as_text || page_lines.taken == 0)
		return -2;
	std::deque<document_line> &lines = page_lines.lines.lines;
	if (lines.empty() || (double)lines.front().end > shown)
		return -1;
	const std::string &text = lines.front().text;
	size_t length = text.size() < (size_t)size ? text.size() : (size_t)size - 1;
	while (length < text.size() && length > 0 && ((uint8_t)text[length] & 0xC0) == 0x80)
		length--;
	memcpy(out, text.data(), length);
	out[length] = 0;
	lines.pop_front();
	return (int)length;
}
}
